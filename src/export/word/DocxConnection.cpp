/*
 * Makes each new DocxDocument and passes on the buffer, if there is one, that its SaveAs2000 then
 * fills in place of a file.
 */
#include "export/word/DocxConnection.h"

#include "export/word/DocxDocument.h"

namespace ostrel {

Result DocxConnection::NewDocument(std::unique_ptr<WordDocument>& document)
{
    auto made = std::make_unique<DocxDocument>();
    made->savedInto = m_savedInto;
    document = std::move(made);
    return Result::success();
}

} // namespace ostrel
