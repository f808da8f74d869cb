#pragma once

#include "codegen/CodeGenerator.h"
#include "codegen/Languages.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::test {

// A document parsed from XML text; attribute values may use &#13; and &#10; for line breaks.
inline std::unique_ptr<pugi::xml_document> parseDoc(const std::string& xml)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_string(xml.c_str());
    EXPECT_TRUE(r) << r.description() << " in " << xml;
    return doc;
}

inline TCodeGenOptions options(std::uint8_t indent = 5, bool addCaption = true, bool addComment = true)
{
    TCodeGenOptions o;
    o.Indent = indent;
    o.AddCaption = addCaption;
    o.AddComment = addComment;
    return o;
}

// The generated text; a failed generation fails the test.
inline std::string generate(const std::string& xml, GeneratorUnit unit = GeneratorUnit::XMLCpp,
                            const TCodeGenOptions& opts = options())
{
    auto doc = parseDoc(xml);
    std::string out;
    const Result r = GenerateCode(doc->document_element(), unit, opts, out);
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return out;
}

// Lines joined the way the generator ends them.
inline std::string crlf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

inline std::string spaces(int n)
{
    return std::string(size_t(n), ' ');
}

// The document a new user builds first: a function holding one IF with its two branches, every
// element as the insertion commands create it.
inline const char* kFunctionWithIf =
    "<Root Mode='0' Caption='New file' Source='Newfile.c' Comment=''>"
    "<FUNCTION Mode='1201' Caption='NewFunction' Source='void NewFunction();' Comment=''>"
    "<IF Mode='301' Caption='TRUE' Source='TRUE' Comment=''>"
    "<YES Mode='303' Caption='YES' Source='' Comment=''/>"
    "<NO Mode='304' Caption='NO' Source='' Comment=''/>"
    "</IF></FUNCTION></Root>";

inline const GeneratorUnit kAllUnits[] = {GeneratorUnit::XMLJava, GeneratorUnit::XMLCpp,
                                          GeneratorUnit::XMLCSharp, GeneratorUnit::XMLPascal,
                                          GeneratorUnit::XMLJavaScript};

} // namespace ostrel::test
