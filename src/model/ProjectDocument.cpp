#include "model/ProjectDocument.h"

#include "model/XmlAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sstream>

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

// Drops every non-element node below the document element (text, CDATA), checks the nesting
// depth and that every `Mode` is an integer. Walks without recursion.
Result checkTree(pugi::xml_node root, const QString& origin)
{
    if (!hasAttr(root, "Mode"))
        return Result::failure(QStringLiteral("%1: the document element has no Mode attribute, so this is "
                                              "not a project file.")
                                   .arg(origin));
    int depth = 0;
    pugi::xml_node node = root;
    while (node) {
        if (auto mode = attrText(node, "Mode"); mode && !parseInt(*mode)) {
            return Result::failure(QStringLiteral("%1: element <%2> has Mode \"%3\", which is not an integer.")
                                       .arg(origin, QString::fromUtf8(node.name()), toQString(*mode)));
        }
        // Remove what carries no meaning below the document element.
        for (pugi::xml_node c = node.first_child(); c;) {
            pugi::xml_node next = c.next_sibling();
            if (c.type() != pugi::node_element)
                node.remove_child(c);
            c = next;
        }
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
    createStartupDocument();
}

void ProjectDocument::createStartupDocument()
{
    m_doc.reset();
    setDeclaration(m_doc);
    pugi::xml_node root = m_doc.append_child("Root");
    setAttrInt(root, "Mode", 0);
    setAttr(root, "Caption", std::string_view("New file"));
    setAttr(root, "Source", std::string_view("Newfile.c"));
    setAttr(root, "Comment", std::string_view());
}

void ProjectDocument::createNewDocument()
{
    m_doc.reset();
    setDeclaration(m_doc);
    pugi::xml_node root = m_doc.append_child("Root");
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result::failure(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return loadFromText(text, path);
}

Result ProjectDocument::loadFromText(const QByteArray& text, const QString& origin)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.constData(), size_t(text.size()), pugi::parse_default | pugi::parse_declaration);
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
    if (Result r = checkTree(root, origin); !r)
        return r;
    // Only the declaration and the document element belong to a project document, and it is
    // always written as UTF-8, whatever the file declared.
    for (pugi::xml_node c = doc.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (c != root)
            doc.remove_child(c);
        c = next;
    }
    setDeclaration(doc);
    m_doc = std::move(doc);
    return Result::success();
}

QByteArray ProjectDocument::toText() const
{
    std::ostringstream out;
    m_doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

Result ProjectDocument::save(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray text = toText();
    if (file.write(text) != text.size() || !file.commit())
        return Result::failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    m_modified = false;
    return Result::success();
}

} // namespace ostrel
