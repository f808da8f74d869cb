#pragma once

// The selection of a DocxDocument's shapes, and grouping them. Word reaches the selection
// through the application object, so one object plays the application, the selection and its
// shape range.

#include "export/word/WordAutomation.h"

namespace ostrel {

class DocxDocument;

class DocxSelection : public WordShapeRange, public WordSelection, public WordApplication
{
public:
    explicit DocxSelection(DocxDocument& document) : m_document(document) {}
    Result Group() override;
    WordShapeRange& ShapeRange() override { return *this; }
    WordSelection& Selection() override { return *this; }

private:
    DocxDocument& m_document;
};

} // namespace ostrel
