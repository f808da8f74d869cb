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

    static size_t combine(size_t h, size_t v)
    {
        return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }

private:
    std::unordered_map<const void*, size_t> m_known;
};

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

// The pairs of equal items of two lists, in order: the common front and back, and between them
// a longest common subsequence when the middle is small enough to search.
template <typename Equal> std::vector<std::pair<size_t, size_t>> commonRun(size_t m, size_t k, Equal equal)
{
    std::vector<std::pair<size_t, size_t>> pairs;
    size_t prefix = 0;
    while (prefix < m && prefix < k && equal(prefix, prefix))
        pairs.emplace_back(prefix, prefix), ++prefix;
    size_t suffix = 0;
    while (suffix < m - prefix && suffix < k - prefix && equal(m - 1 - suffix, k - 1 - suffix))
        ++suffix;
    const size_t b0 = prefix, b1 = m - suffix, n0 = prefix, n1 = k - suffix;
    const size_t rows = b1 - b0, cols = n1 - n0;
    if (rows > 0 && cols > 0 && rows * cols <= kMaxAlignmentCells) {
        // common[i][j]: the longest common run of [b0+i, b1) and [n0+j, n1).
        std::vector<unsigned> common((rows + 1) * (cols + 1), 0);
        auto at = [&](size_t i, size_t j) -> unsigned& { return common[i * (cols + 1) + j]; };
        for (size_t i = rows; i-- > 0;) {
            for (size_t j = cols; j-- > 0;)
                at(i, j) =
                    equal(b0 + i, n0 + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
        size_t i = 0, j = 0;
        while (i < rows && j < cols) {
            if (equal(b0 + i, n0 + j)) {
                pairs.emplace_back(b0 + i, n0 + j);
                ++i, ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    for (size_t i = 0; i < suffix; ++i)
        pairs.emplace_back(b1 + i, n1 + i);
    return pairs;
}

// The statements in common stay; the gaps between them are aligned kind by kind.
std::vector<Alignment> align(const std::vector<pugi::xml_node>& b, const std::vector<pugi::xml_node>& n,
                             Signatures& sb, Signatures& sn)
{
    std::vector<Alignment> out;
    size_t gapB = 0, gapN = 0;
    for (const auto& [i, j] :
         commonRun(b.size(), n.size(), [&](size_t x, size_t y) { return sb.of(b[x]) == sn.of(n[y]); })) {
        alignGap(b, gapB, i, n, gapN, j, out);
        out.push_back({Alignment::Kind::Keep, i, j});
        gapB = i + 1;
        gapN = j + 1;
    }
    alignGap(b, gapB, b.size(), n, gapN, n.size(), out);
    return out;
}

// What pairs a statement of the document with one the reader made of its code: the same kinds all
// the way down (disabled statements of the document left out) and the same code of its own.
class PairKeys
{
public:
    explicit PairKeys(bool enabledOnly) : m_enabledOnly(enabledOnly) {}

    size_t of(pugi::xml_node node)
    {
        std::string source(attrTextOrEmpty(node, "Source"));
        std::erase(source, '\r');
        const std::string_view code = trimmedText(source);
        return Signatures::combine(shape(node), std::hash<std::string_view>()(code));
    }

private:
    static std::string_view trimmedText(std::string_view text)
    {
        const auto first = text.find_first_not_of(" \t\n");
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
    }
    size_t shape(pugi::xml_node node)
    {
        const auto key = node.internal_object();
        if (auto it = m_shapes.find(key); it != m_shapes.end())
            return it->second;
        size_t h = std::hash<std::string_view>()(attrTextOrEmpty(node, "Mode"));
        for (pugi::xml_node c : elementChildren(node, m_enabledOnly))
            h = Signatures::combine(h, shape(c));
        m_shapes.emplace(key, h);
        return h;
    }

    bool m_enabledOnly;
    std::unordered_map<const void*, size_t> m_shapes;
};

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
    // The document's statements are paired with the baseline's by kind, shape and code. A run of
    // them without pairs (a CODE statement of the document that holds what the reader makes a
    // function of, say) has no statement-by-statement counterpart: untouched by the edit it stays
    // as it is, touched it is replaced by the edited statements of that run.
    void children(pugi::xml_node document, pugi::xml_node baseline, pugi::xml_node edited)
    {
        const std::vector<pugi::xml_node> d = elementChildren(document, true);
        const std::vector<pugi::xml_node> b = elementChildren(baseline, false);
        const std::vector<pugi::xml_node> n = elementChildren(edited, false);
        // The document's statement of each baseline statement, or, for one without, the run it
        // lies in (counted by the pairs before it); the document's statements of each run.
        std::vector<pugi::xml_node> pairOf(b.size());
        std::vector<int> runOf(b.size(), -1);
        std::vector<std::vector<pugi::xml_node>> runs(1);
        size_t nextD = 0, nextB = 0;
        auto closeRun = [&](size_t dEnd, size_t bEnd) {
            for (; nextD < dEnd; ++nextD)
                runs.back().push_back(d[nextD]);
            for (; nextB < bEnd; ++nextB)
                runOf[nextB] = int(runs.size() - 1);
        };
        for (const auto& [i, j] : commonRun(d.size(), b.size(), [&](size_t x, size_t y) {
                 return m_documentKeys.of(d[x]) == m_baselineKeys.of(b[y]);
             })) {
            closeRun(i, j);
            pairOf[j] = d[i];
            ++nextD, ++nextB;
            runs.emplace_back();
        }
        closeRun(d.size(), b.size());

        const std::vector<Alignment> alignment = align(b, n, m_baseline, m_edited);
        // The run of each step; a new statement goes with the step before it.
        std::vector<int> run(alignment.size(), -1);
        std::vector<bool> touched(runs.size(), false);
        for (size_t k = 0; k < alignment.size(); ++k) {
            const Alignment& a = alignment[k];
            run[k] = a.kind == Alignment::Kind::Insert ? (k > 0 ? run[k - 1] : -1) : runOf[a.from];
            if (run[k] >= 0 && a.kind != Alignment::Kind::Keep)
                touched[size_t(run[k])] = true;
        }

        // Where the next new statement goes: after the last one passed, before disabled ones that
        // follow it.
        int place = 0;
        std::vector<bool> replaced(runs.size(), false);
        for (size_t k = 0; k < alignment.size(); ++k) {
            const Alignment& a = alignment[k];
            if (run[k] >= 0) {
                const auto r = size_t(run[k]);
                if (!touched[r])
                    continue;
                if (!replaced[r]) {
                    replaced[r] = true;
                    for (pugi::xml_node gone : runs[r])
                        m_recorder.remove(gone);
                }
                if (a.kind != Alignment::Kind::Remove)
                    m_recorder.insert(document, place++, openedSubtreeXml(n[a.to]));
                continue;
            }
            switch (a.kind) {
            case Alignment::Kind::Keep:
                place = GetChildIndex(pairOf[a.from]) + 1;
                break;
            case Alignment::Kind::Change:
                node(pairOf[a.from], b[a.from], n[a.to]);
                place = GetChildIndex(pairOf[a.from]) + 1;
                break;
            case Alignment::Kind::Remove:
                m_recorder.remove(pairOf[a.from]);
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
    PairKeys m_documentKeys{true};
    PairKeys m_baselineKeys{false};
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
