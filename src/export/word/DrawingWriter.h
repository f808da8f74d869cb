#pragma once

// DrawingML for the shapes of a DocxDocument: each top-level shape or group becomes a drawing
// anchored in its paragraph, holding a WordprocessingML shape (wps) or group (wpg).

#include "export/XmlStreamWriter.h"
#include "export/word/DocxShapeStore.h"

namespace ostrel::docx {

// Numbers the drawing objects of one document part, so one writer serves one document.xml. The
// shapes are written into the part as they come: a chart's group holds a shape for every figure,
// far too many to keep as a document tree.
class DrawingWriter
{
public:
    // `scale` shrinks the whole drawing (see layoutPage).
    DrawingWriter(XmlStreamWriter& out, double scale) : m_out(out), m_scale(scale) {}

    // Writes, inside the open paragraph, a run with the drawing of `shape`, a top-level shape.
    void writeAnchor(const DocxShape& shape);

private:
    void writeShape(const DocxShape& shape, double scale, double offX, double offY);
    void writeGroupContent(const DocxShape& shape, bool top, double scale);

    XmlStreamWriter& m_out;
    double m_scale;
    int m_nextId = 1;
};

} // namespace ostrel::docx
