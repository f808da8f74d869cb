/*
 * Hands out the document's range and paragraph objects, each made once per index and kept in a
 * map, so repeated calls return the same object. Saving writes into savedInto when it is set and
 * to the named file otherwise.
 */
#include "export/word/DocxDocument.h"

#include "export/word/DocxPackageWriter.h"

namespace ostrel {

DocxBodyRange& DocxDocument::range(int index)
{
    auto& slot = m_ranges[index];
    if (!slot)
        slot = std::make_unique<DocxBodyRange>(*this, index);
    return *slot;
}

DocxParagraph& DocxDocument::paragraph(int index)
{
    auto& slot = m_paragraphs[index];
    if (!slot)
        slot = std::make_unique<DocxParagraph>([this, index]() -> WordRange& { return range(index); });
    return *slot;
}

Result DocxDocument::SaveAs2000(const QString& fileName)
{
    if (savedInto)
        return docxPackageBytes(*this, *savedInto, fileName);
    return writeDocxPackage(*this, fileName);
}

} // namespace ostrel
