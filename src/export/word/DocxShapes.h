#pragma once

// The Shapes collection of a DocxDocument: adding shapes and polylines, finding them by number,
// selecting them all.

#include "export/word/WordAutomation.h"

namespace ostrel {

class DocxDocument;

class DocxShapes : public WordShapes
{
public:
    explicit DocxShapes(DocxDocument& document) : m_document(document) {}
    WordShape& AddShape(std::int32_t type, float left, float top, float width, float height,
                        WordRange* anchor) override;
    WordShape& AddPolyline(const WordPointArray& points, WordRange* anchor) override;
    std::int32_t Count() const override;
    WordShape* Item(std::int32_t index) override;
    void SelectAll() override;
    WordApplication& Application() override;

private:
    DocxDocument& m_document;
};

} // namespace ostrel
