/*
 * Hands out a new DocxDocument as the Word document; this step never fails.
 */
#include "export/DocxWriter.h"

#include "export/DocxDocument.h"

namespace ostrel {

Result DocxConnection::NewDocument(std::unique_ptr<WordDocument>& document)
{
    document = std::make_unique<DocxDocument>();
    return Result::success();
}

} // namespace ostrel
