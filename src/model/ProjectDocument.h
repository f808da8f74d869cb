#pragma once

#include "model/NestingLimits.h"
#include "model/Result.h"

#include <QString>
#include <pugixml.hpp>

namespace ostrel {

// The edited program: one XML document whose document element `Root` holds the node tree, with
// the file name it came from or was last saved to and the modified flag.
class ProjectDocument
{
public:
    ProjectDocument();
    ProjectDocument(const ProjectDocument&) = delete;
    ProjectDocument& operator=(const ProjectDocument&) = delete;

    pugi::xml_document& xml() { return m_doc; }
    const pugi::xml_document& xml() const { return m_doc; }
    // The document element (`Root`).
    pugi::xml_node root() const { return m_doc.document_element(); }

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // The document the program starts with: `Root` with `Mode`, `Caption`, `Source`, `Comment`.
    void CreateStartupDocument();
    // The content the New command writes; the file name and the modified flag are cleared.
    void createNewDocument();

    // Replaces the whole content with the file's when the file is a usable project; otherwise
    // the document stays exactly as it was and the result says why. The file name and the
    // modified flag are left to the caller, and so is the repair pass.
    Result load(const QString& path);
    // The same for text already in memory; `origin` names it in messages.
    Result loadFromText(const QByteArray& text, const QString& origin);
    // Marks `Root` as an Ostrel project written with the given output language (the text of the
    // language item, such as "C/Cpp"). Every save does this first.
    void stampFileInfo(const QString& languageText);
    // Stamps the file type and language, then writes the whole document; the target is replaced
    // only by a completely written file. Clears the modified flag on success and leaves it alone
    // on failure, when the result carries the reason.
    Result save(const QString& path, const QString& languageText);
    // The document as it would be saved.
    QByteArray toText() const;

private:
    pugi::xml_document m_doc;
    QString m_fileName;
    bool m_modified = false;
};

} // namespace ostrel
