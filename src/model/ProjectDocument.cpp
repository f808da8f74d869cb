#include "model/ProjectDocument.h"

#include "model/InputFile.h"
#include "model/OutputStream.h"
#include "model/ProjectXmlWriter.h"
#include "model/XmlAttributes.h"
#include "model/XmlMiscellany.h"
#include "model/XmlNameCheck.h"
#include "model/XmlTextEncoding.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

void setDeclaration(pugi::xml_document& doc)
{
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
}

// Line and column (both from 1) of a byte offset in the parsed text.
std::pair<int, int> lineAndColumn(const QByteArray& text, ptrdiff_t offset)
{
    int line = 1;
    int column = 1;
    const char* p = text.constData();
    for (ptrdiff_t i = 0; i < offset && i < ptrdiff_t(text.size()); ++i) {
        const auto c = (unsigned char)p[i];
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c < 0x80 || c >= 0xC0) {
            ++column; // count characters, not UTF-8 continuation bytes
        }
    }
    return {line, column};
}

// Where an element starts in the parsed text: the parser remembers where its name is, and the
// tag begins one character earlier with its "<".
QString positionText(const QByteArray& text, pugi::xml_node node)
{
    const ptrdiff_t name = node.offset_debug();
    const auto [line, column] = lineAndColumn(text, name > 0 ? name - 1 : 0);
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// The parser accepts a repeated attribute name; XML does not, and which of the values would count
// is anybody's guess (two `Mode` values, say), so such a file is refused.
const char* repeatedAttribute(const std::vector<std::string_view>& names)
{
    // Elements carry a handful of attributes, compared pair by pair; sorting keeps a
    // pathological element with thousands of them from going quadratic.
    if (names.size() <= 16) {
        for (size_t i = 0; i < names.size(); ++i) {
            for (size_t j = i + 1; j < names.size(); ++j) {
                if (names[i] == names[j])
                    return names[i].data();
            }
        }
        return nullptr;
    }
    std::vector<std::string_view> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    const auto twin = std::adjacent_find(sorted.begin(), sorted.end());
    return twin == sorted.end() ? nullptr : twin->data();
}

// Collects the names of the element's attributes into `names` and gives the first name of the
// element or of its attributes that strict XML parsers would refuse.
const char* unusableName(pugi::xml_node node, XmlNameCheck& check, std::vector<std::string_view>& names)
{
    names.clear();
    if (!check.isName(node.name()))
        return node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = names.emplace_back(a.name());
        if (!check.isName(name))
            return name.data();
    }
    return nullptr;
}

// Folds the comments and instructions below the document element into attributes and drops the
// other nodes that are no elements (text, CDATA), checks the nesting
// depth, the names, repeated attributes and that every `Mode` is an integer. Walks without
// recursion.
Result checkTree(pugi::xml_node root, const QByteArray& text, const QString& origin)
{
    if (!hasAttr(root, "Mode"))
        return Result::failure(QStringLiteral("%1: the document element has no Mode attribute, so this is "
                                              "not a project file.")
                                   .arg(origin));
    int depth = 0;
    std::vector<std::string_view> names;
    XmlNameCheck nameCheck;
    pugi::xml_node node = root;
    while (node) {
        if (const char* name = unusableName(node, nameCheck, names)) {
            return Result::failure(QStringLiteral("%1: not well-formed XML at %2: \"%3\" is not an XML name.")
                                       .arg(origin, positionText(text, node), QString::fromUtf8(name)));
        }
        if (const char* name = repeatedAttribute(names)) {
            return Result::failure(
                QStringLiteral("%1: not well-formed XML at %2: element <%3> has the attribute %4 "
                               "more than once.")
                    .arg(origin, positionText(text, node), QString::fromUtf8(node.name()),
                         QString::fromUtf8(name)));
        }
        if (auto mode = attrText(node, "Mode"); mode && !parseInt(*mode)) {
            return Result::failure(
                QStringLiteral("%1: element <%2> at %3 has Mode \"%4\", which is not an integer.")
                    .arg(origin, QString::fromUtf8(node.name()), positionText(text, node), toQString(*mode)));
        }
        // Comments and instructions go into attributes; text and CDATA mean nothing here.
        foldMiscellany(node);
        if (node.first_child()) {
            if (++depth > MaxNestingDepth) {
                return Result::failure(QStringLiteral("%1: the elements nest more than %2 levels deep, more "
                                                      "than Ostrel can handle.")
                                           .arg(origin)
                                           .arg(MaxNestingDepth));
            }
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == root)
            break;
        node = node.next_sibling();
    }
    return Result::success();
}

} // namespace

ProjectDocument::ProjectDocument()
{
    CreateStartupDocument();
}

void ProjectDocument::CreateStartupDocument()
{
    m_doc.reset();
    setDeclaration(m_doc);
    pugi::xml_node root = checkAllocated(m_doc.append_child("Root"));
    setAttrInt(root, "Mode", 0);
    setAttr(root, "Caption", std::string_view("New file"));
    setAttr(root, "Source", std::string_view("Newfile.c"));
    setAttr(root, "Comment", std::string_view());
}

void ProjectDocument::createNewDocument()
{
    m_doc.reset();
    setDeclaration(m_doc);
    pugi::xml_node root = checkAllocated(m_doc.append_child("Root"));
    setAttrInt(root, "Mode", 0);
    setAttrInt(root, "BaseWidth", 50);
    setAttrInt(root, "BaseHeight", 24);
    setAttrInt(root, "SpaceVert", 15);
    setAttrInt(root, "SpaceHorz", 20);
    setAttrInt(root, "ChartMode", 0);
    setAttr(root, "Caption", std::string_view("New file"));
    setAttr(root, "Source", std::string_view("Newfile.c"));
    setAttr(root, "Comment", std::string_view());
    m_modified = false;
    m_fileName.clear();
}

Result ProjectDocument::load(const QString& path)
{
    QByteArray text;
    if (Result r = readInputFile(path, text); !r)
        return r;
    return loadFromText(text, path);
}

Result ProjectDocument::loadFromText(const QByteArray& bytes, const QString& origin)
{
    // Everything below works on UTF-8; a file in any other encoding is converted first, and one
    // whose characters cannot all be read is refused rather than loaded with some of them lost.
    QByteArray text;
    if (Result r = xmlTextToUtf8(bytes, origin, text); !r)
        return r;
    pugi::xml_document doc;
    // Comments and processing instructions around the document element are kept for the save.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.constData(), size_t(text.size()),
                        pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi,
                        pugi::encoding_utf8);
    // pugixml says so when it runs out of memory: that is no fault of the file.
    if (parsed.status == pugi::status_out_of_memory)
        return Result::failure(QStringLiteral("%1: not enough memory").arg(origin));
    if (!parsed) {
        const auto [line, column] = lineAndColumn(text, parsed.offset);
        return Result::failure(QStringLiteral("%1: not well-formed XML at line %2, column %3: %4")
                                   .arg(origin)
                                   .arg(line)
                                   .arg(column)
                                   .arg(QString::fromUtf8(parsed.description())));
    }
    pugi::xml_node root = doc.document_element();
    if (!root)
        return Result::failure(QStringLiteral("%1: the file holds no XML element.").arg(origin));
    // The parser takes a second top-level element silently; everything in it would be lost.
    for (pugi::xml_node c = root.next_sibling(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            return Result::failure(
                QStringLiteral("%1: not well-formed XML at %2: a second document element <%3> "
                               "follows <%4>.")
                    .arg(origin, positionText(text, c), QString::fromUtf8(c.name()),
                         QString::fromUtf8(root.name())));
        }
    }
    root.remove_attribute(MiscellanyBeforeAttr);
    if (Result r = checkTree(root, text, origin); !r)
        return r;
    // Besides the document element, a project document keeps the comments and processing
    // instructions around it; the declaration is written anew, as UTF-8 is what a save writes
    // whatever the file declared.
    for (pugi::xml_node c = doc.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c != root && c.type() != pugi::node_comment && c.type() != pugi::node_pi)
            doc.remove_child(c);
        c = next;
    }
    setDeclaration(doc);
    m_doc = std::move(doc);
    return Result::success();
}

QByteArray ProjectDocument::toText() const
{
    return writeProjectXml(m_doc);
}

void ProjectDocument::stampFileInfo(const QString& languageText)
{
    setAttr(root(), "FileType", std::string_view("Ostrel"));
    setAttr(root(), "Language", languageText);
}

Result ProjectDocument::save(const QString& path, const QString& languageText)
{
    stampFileInfo(languageText);
    if (Result r = guardMemory(path, [&] { return writeOutputFile(path, toText()); }); !r)
        return r;
    m_modified = false;
    return Result::success();
}

} // namespace ostrel
