#pragma once

#include "export/word/WordAutomation.h"

#include <QByteArray>

namespace ostrel {

// Stands in for the word processor: its documents record the shapes and text the automation
// calls make and, at SaveAs2000, write them as a .docx package (Office Open XML): a group made
// with ShapeRange.Group becomes one DrawingML group of shapes anchored in the document's text.
//
// How the recorded calls become a file:
// - one point is 12700 EMU; geometry is kept in EMU, so nothing visible is rounded;
// - font sizes are written in half-points, the only unit the format has for them, so a size
//   such as 9.6 pt is written as 9.5 pt (nearest half-point, halves to even);
// - new shapes have a black 0.75 pt outline and a white fill, closed polylines are filled and
//   open ones are not, shape text is centred vertically;
// - the page grows beyond A4 to hold the drawing, up to the largest page Word allows (22 inches
//   square); a drawing larger than that is scaled down to fit, with its font sizes.
class DocxConnection : public WordConnection
{
public:
    // With `savedInto` the documents keep what they save there instead of writing files.
    explicit DocxConnection(QByteArray* savedInto = nullptr) : m_savedInto(savedInto) {}

    Result NewDocument(std::unique_ptr<WordDocument>& document) override;

private:
    QByteArray* m_savedInto;
};

} // namespace ostrel
