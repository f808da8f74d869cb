#pragma once

// A Word document held in memory: the automation calls record its text and shapes here, and
// SaveAs2000 writes the record as a .docx package.

#include "export/word/DocxBodyRange.h"
#include "export/word/DocxSelection.h"
#include "export/word/DocxShapeStore.h"
#include "export/word/DocxShapes.h"
#include "export/word/DocxText.h"
#include "export/word/WordAutomation.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <vector>

namespace ostrel {

class DocxDocument : public WordDocument
{
public:
    DocxDocument() : m_shapes(*this), m_application(*this) { body.emplace_back(); }

    // The window comes to the front in Word; there is no window here.
    void Activate() override {}
    WordRange& Range() override { return range(-1); }
    WordParagraphs& Paragraphs() override { return range(-1).Paragraphs(); }
    WordShapes& Shapes() override { return m_shapes; }
    Result SaveAs2000(const QString& fileName) override;
    void Close() override {}

    // The range of paragraph `index`, or of the whole body for -1; made on first use and kept,
    // as Word's objects stay valid while the document is open.
    DocxBodyRange& range(int index);
    DocxParagraph& paragraph(int index);
    WordApplication& application() { return m_application; }

    // Where SaveAs2000 puts the package instead of the file it names; none for the file.
    QByteArray* savedInto = nullptr;

    DocxTextFormat defaults;
    std::vector<DocxBodyParagraph> body;
    // Owns every shape; the records stay where they are until the document goes.
    DocxShapeStore store;
    std::vector<DocxShape*> shapes; // top-level shapes in z-order; each knows whether it is selected

private:
    DocxShapes m_shapes;
    DocxSelection m_application;
    std::map<int, std::unique_ptr<DocxBodyRange>> m_ranges;
    std::map<int, std::unique_ptr<DocxParagraph>> m_paragraphs;
};

} // namespace ostrel
