#pragma once

// DrawingML for the shapes of a DocxDocument: each top-level shape or group becomes a drawing
// anchored in its paragraph, holding a WordprocessingML shape (wps) or group (wpg).

#include "export/word/DocxShape.h"

#include <QByteArray>
#include <pugixml.hpp>

#include <vector>

namespace ostrel::docx {

// Numbers the drawing objects of one document part, so one writer serves one document.xml.
class DrawingWriter
{
public:
    // `scale` shrinks the whole drawing (see layoutPage).
    explicit DrawingWriter(double scale) : m_scale(scale) {}

    // Appends to `paragraph` a run with the drawing of `shape`, a top-level shape.
    void writeAnchor(pugi::xml_node paragraph, const DocxShape& shape);

    // The members of a group are written out as text as soon as each is made, and the group
    // keeps a marker in its place: a chart's group holds a shape for every figure, far too many
    // to keep as a document tree. This puts the members' text in place of the markers in the
    // saved part.
    QByteArray spliceShapes(const QByteArray& xml);

private:
    void writeMember(pugi::xml_node group, const DocxShape& shape);

    void writeShape(pugi::xml_node parent, const DocxShape& shape, double scale, double offX, double offY);
    void writeGroupContent(pugi::xml_node group, const DocxShape& shape, bool top, double scale);

    double m_scale;
    int m_nextId = 1;
    std::vector<QByteArray> m_members; // the text of each marker, in order
    pugi::xml_document m_scratch;
};

} // namespace ostrel::docx
