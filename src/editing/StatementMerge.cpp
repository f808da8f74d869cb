#include "editing/StatementMerge.h"

#include "editing/EditCommand.h"
#include "editing/ProjectSession.h"
#include "model/NodeTree.h"
#include "model/SubtreeXml.h"
#include "model/XmlAttributes.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel {

namespace {

// The attributes that code shows, and so the ones an edit of the code can change.
constexpr const char* kCodeAttributes[] = {"Caption", "Source", "Comment"};

// Beyond this many cells the middle of two child lists is not searched for common statements: it
// is replaced as a whole. Edits by hand touch a few lines, which leaves a small middle.
constexpr size_t kMaxAlignmentCells = size_t(1) << 20;

bool isDisabled(pugi::xml_node node)
{
    const std::optional<bool> enabled = attrBool(node, "Enabled");
    return enabled && !*enabled;
}

std::vector<pugi::xml_node> elementChildren(pugi::xml_node parent, bool enabledOnly)
{
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && !(enabledOnly && isDisabled(c)))
            children.push_back(c);
    }
    return children;
}

// A hash of what the code shows of a subtree: kinds, captions, sources and comments.
class Signatures
{
public:
    size_t of(pugi::xml_node node)
    {
        const auto key = node.internal_object();
        if (auto it = m_known.find(key); it != m_known.end())
            return it->second;
        size_t h = std::hash<std::string_view>()(attrTextOrEmpty(node, "Mode"));
        for (const char* name : kCodeAttributes)
            h = combine(h, std::hash<std::string_view>()(attrTextOrEmpty(node, name)));
        for (pugi::xml_node c : elementChildren(node, false))
            h = combine(h, of(c));
        m_known.emplace(key, h);
        return h;
    }

private:
    static size_t combine(size_t h, size_t v)
    {
        return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
    std::unordered_map<const void*, size_t> m_known;
};

// True when the document's enabled statements below `document` are the baseline's, kind for kind.
bool sameShape(pugi::xml_node document, pugi::xml_node baseline)
{
    if (modeOf(document) != modeOf(baseline))
        return false;
    const std::vector<pugi::xml_node> d = elementChildren(document, true);
    const std::vector<pugi::xml_node> b = elementChildren(baseline, false);
    if (d.size() != b.size())
        return false;
    for (size_t i = 0; i < d.size(); ++i) {
        if (!sameShape(d[i], b[i]))
            return false;
    }
    return true;
}

// How one list of children became the other: kept as it is, changed inside (same kind in the same
// place), removed, or inserted.
struct Alignment
{
    enum class Kind
    {
        Keep,
        Change,
        Remove,
        Insert
    };
    Kind kind;
    size_t from; // index in the baseline's list (Keep, Change, Remove)
    size_t to;   // index in the edited list (Keep, Change, Insert)
};

// Between two statements kept as they are: the statements of the same kind at the front and at
// the back are paired as changed, the rest goes and comes.
void alignGap(const std::vector<pugi::xml_node>& b, size_t b0, size_t b1,
              const std::vector<pugi::xml_node>& n, size_t n0, size_t n1, std::vector<Alignment>& out)
{
    while (b0 < b1 && n0 < n1 && modeOf(b[b0]) == modeOf(n[n0]))
        out.push_back({Alignment::Kind::Change, b0++, n0++});
    std::vector<Alignment> back;
    while (b1 > b0 && n1 > n0 && modeOf(b[b1 - 1]) == modeOf(n[n1 - 1])) {
        --b1;
        --n1;
        back.push_back({Alignment::Kind::Change, b1, n1});
    }
    for (size_t i = b0; i < b1; ++i)
        out.push_back({Alignment::Kind::Remove, i, 0});
    for (size_t j = n0; j < n1; ++j)
        out.push_back({Alignment::Kind::Insert, 0, j});
    out.insert(out.end(), back.rbegin(), back.rend());
}

std::vector<Alignment> align(const std::vector<pugi::xml_node>& b, const std::vector<pugi::xml_node>& n,
                             Signatures& sb, Signatures& sn)
{
    std::vector<Alignment> out;
    const size_t m = b.size(), k = n.size();
    size_t prefix = 0;
    while (prefix < m && prefix < k && sb.of(b[prefix]) == sn.of(n[prefix]))
        ++prefix;
    size_t suffix = 0;
    while (suffix < m - prefix && suffix < k - prefix && sb.of(b[m - 1 - suffix]) == sn.of(n[k - 1 - suffix]))
        ++suffix;
    for (size_t i = 0; i < prefix; ++i)
        out.push_back({Alignment::Kind::Keep, i, i});

    // The middle: the longest run of unchanged statements in common, when it is small enough to
    // search; the gaps between them are aligned kind by kind.
    const size_t b0 = prefix, b1 = m - suffix, n0 = prefix, n1 = k - suffix;
    const size_t rows = b1 - b0, cols = n1 - n0;
    if (rows > 0 && cols > 0 && rows * cols <= kMaxAlignmentCells) {
        // common[i][j]: the longest common run of b[b0+i..b1) and n[n0+j..n1).
        std::vector<unsigned> common((rows + 1) * (cols + 1), 0);
        auto at = [&](size_t i, size_t j) -> unsigned& { return common[i * (cols + 1) + j]; };
        for (size_t i = rows; i-- > 0;) {
            for (size_t j = cols; j-- > 0;) {
                at(i, j) = sb.of(b[b0 + i]) == sn.of(n[n0 + j]) ? at(i + 1, j + 1) + 1
                                                                : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        size_t i = 0, j = 0, gapB = 0, gapN = 0;
        while (i < rows && j < cols) {
            if (sb.of(b[b0 + i]) == sn.of(n[n0 + j])) {
                alignGap(b, b0 + gapB, b0 + i, n, n0 + gapN, n0 + j, out);
                out.push_back({Alignment::Kind::Keep, b0 + i, n0 + j});
                gapB = ++i;
                gapN = ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
        alignGap(b, b0 + gapB, b1, n, n0 + gapN, n1, out);
    } else {
        alignGap(b, b0, b1, n, n0, n1, out);
    }

    for (size_t i = 0; i < suffix; ++i)
        out.push_back({Alignment::Kind::Keep, b1 + i, n1 + i});
    return out;
}

// New statements come in open, as a pasted statement does.
std::string openedSubtreeXml(pugi::xml_node top)
{
    pugi::xml_document scratch;
    const pugi::xml_node copy = scratch.append_copy(top);
    for (pugi::xml_node n = copy; n; n = nextInSubtree(n, copy)) {
        if (n.first_child())
            setAttrBool(n, "Expanded", true);
    }
    return subtreeXml(copy);
}

class Merge
{
public:
    Merge(EditRecorder& recorder, const std::vector<std::string>& shown)
        : m_recorder(recorder), m_shown(shown)
    {
    }

    // `document` has the baseline's shape (sameShape).
    void node(pugi::xml_node document, pugi::xml_node baseline, pugi::xml_node edited)
    {
        for (const std::string& name : m_shown) {
            const std::string_view after = attrTextOrEmpty(edited, name.c_str());
            if (after != attrTextOrEmpty(baseline, name.c_str()))
                m_recorder.setAttribute(document, name.c_str(), std::string(after));
        }
        if (m_baseline.of(baseline) != m_edited.of(edited))
            children(document, baseline, edited);
    }

private:
    // The document's statements and the baseline's are paired from the front and from the back
    // while they have the same shape. What lies between (a CODE statement of the document that
    // holds what the reader makes a function of, say) has no statement-by-statement counterpart:
    // untouched by the edit it stays as it is, touched it is replaced by the edited statements.
    void children(pugi::xml_node document, pugi::xml_node baseline, pugi::xml_node edited)
    {
        const std::vector<pugi::xml_node> d = elementChildren(document, true);
        const std::vector<pugi::xml_node> b = elementChildren(baseline, false);
        const std::vector<pugi::xml_node> n = elementChildren(edited, false);
        size_t front = 0;
        while (front < d.size() && front < b.size() && sameShape(d[front], b[front]))
            ++front;
        size_t back = 0;
        while (back < d.size() - front && back < b.size() - front &&
               sameShape(d[d.size() - 1 - back], b[b.size() - 1 - back]))
            ++back;
        // The baseline's statements in [front, opaqueEnd) and the document's in [front, d.size() -
        // back) have no pairs.
        const size_t opaqueEnd = b.size() - back;
        auto documentOf = [&](size_t i) { return i < front ? d[i] : d[d.size() - (b.size() - i)]; };
        auto opaque = [&](size_t i) { return i >= front && i < opaqueEnd; };

        const std::vector<Alignment> alignment = align(b, n, m_baseline, m_edited);
        // The zone of each step: inserted statements belong with the step before them.
        std::vector<bool> inOpaque(alignment.size(), false);
        bool touched = false;
        for (size_t k = 0; k < alignment.size(); ++k) {
            const Alignment& a = alignment[k];
            inOpaque[k] = a.kind == Alignment::Kind::Insert ? (k > 0 && inOpaque[k - 1]) : opaque(a.from);
            touched = touched || (inOpaque[k] && a.kind != Alignment::Kind::Keep);
        }

        // Where the next new statement goes: after the last one passed, before disabled ones that
        // follow it.
        int place = 0;
        bool replaced = false;
        for (size_t k = 0; k < alignment.size(); ++k) {
            const Alignment& a = alignment[k];
            if (inOpaque[k]) {
                if (!touched)
                    continue;
                if (!replaced) {
                    replaced = true;
                    for (size_t i = front; i < d.size() - back; ++i)
                        m_recorder.remove(d[i]);
                }
                if (a.kind != Alignment::Kind::Remove)
                    m_recorder.insert(document, place++, openedSubtreeXml(n[a.to]));
                continue;
            }
            // Past an untouched region: after its last statement of the document.
            if (!touched && front < d.size() - back && a.kind != Alignment::Kind::Insert &&
                a.from >= opaqueEnd)
                place = std::max(place, GetChildIndex(d[d.size() - back - 1]) + 1);
            switch (a.kind) {
            case Alignment::Kind::Keep:
                place = GetChildIndex(documentOf(a.from)) + 1;
                break;
            case Alignment::Kind::Change:
                node(documentOf(a.from), b[a.from], n[a.to]);
                place = GetChildIndex(documentOf(a.from)) + 1;
                break;
            case Alignment::Kind::Remove:
                m_recorder.remove(documentOf(a.from));
                break;
            case Alignment::Kind::Insert:
                m_recorder.insert(document, place++, openedSubtreeXml(n[a.to]));
                break;
            }
        }
    }

    EditRecorder& m_recorder;
    const std::vector<std::string>& m_shown;
    Signatures m_baseline;
    Signatures m_edited;
};

} // namespace

bool applyEditedStatements(ProjectSession& session, pugi::xml_node baseline, pugi::xml_node edited,
                           const std::vector<std::string>& shownAttributes)
{
    const pugi::xml_node root = session.root();
    const bool merge = bool(baseline);
    QUndoStack& stack = session.undoStack();
    const int before = stack.index();
    stack.push(new EditCommand(session, QStringLiteral("Apply code"), [&](EditRecorder& r) {
        if (merge) {
            Merge(r, shownAttributes).node(root, baseline, edited);
            return;
        }
        r.setAttribute(root, "Source", std::string(attrTextOrEmpty(edited, "Source")));
        for (pugi::xml_node c : elementChildren(root, false))
            r.remove(c);
        int place = 0;
        for (pugi::xml_node c : elementChildren(edited, false))
            r.insert(root, place++, openedSubtreeXml(c));
    }));
    // A command that changed nothing is dropped from the stack as it is pushed.
    return stack.index() != before;
}

} // namespace ostrel
