// Real code, imported and generated again, still builds: each fixture holds what used to break on
// the way back (comment lines, doc comments, try/catch/finally, resources, headed blocks, foreach,
// a switch without default, repeat-until, a program's final "end." and the text after it), and
// the language's own compiler or parser checks the original and the generated text. A second
// import of the generated text gives the same tree as the first.
#include "ImportTestSupport.h"

#include "codegen/CodeGenerator.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ostrel::test {
namespace {

struct CompileCase
{
    const char* fixture;
    const char* language;
    const char* tool;
    // The tool's arguments; "%f" is the file to check, "%d" a folder for what the tool writes.
    std::vector<const char*> args;
};

const CompileCase kCases[] = {
    {"stats.c", "C/Cpp", "gcc", {"-fsyntax-only", "-x", "c", "%f"}},
    {"Inventory.java", "Java", "javac", {"-d", "%d", "%f"}},
    {"Ledger.cs", "CSharp", "mcs", {"-target:library", "-out:%d/out.dll", "%f"}},
    {"scheduler.js", "JavaScript", "node", {"--check", "%f"}},
    {"report.py", "Python", "python3", {"-m", "py_compile", "%f"}},
    {"Totals.dpr", "Delphi", "fpc", {"-s", "-Mdelphi", "-FE%d", "%f"}},
};

std::string readFixture(const char* name)
{
    QFile f(QStringLiteral(OSTREL_FIXTURES "/compile/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

// Runs the tool on `text` saved as `fileName`; the tool's output when it refuses the text.
std::optional<std::string> refusal(const CompileCase& c, const std::string& text, const QString& fileName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return "cannot write " + path.toStdString();
    f.write(text.data(), qint64(text.size()));
    f.close();
    QStringList args;
    for (const char* a : c.args) {
        QString arg = QLatin1String(a);
        arg.replace(QLatin1String("%f"), path).replace(QLatin1String("%d"), dir.path());
        args << arg;
    }
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QLatin1String(c.tool), args);
    if (!tool.waitForFinished(120000))
        return std::string(c.tool) + " did not finish";
    if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return std::nullopt;
    return tool.readAll().toStdString();
}

std::string withoutScriptElement(std::string code)
{
    const std::string open = "<script type=\"text/javascript\">\r";
    const std::string close = "\r</script>";
    if (code.starts_with(open) && code.ends_with(close))
        code = code.substr(open.size(), code.size() - open.size() - close.size());
    return code;
}

class CompileCheck : public ::testing::TestWithParam<CompileCase>
{
};

TEST_P(CompileCheck, ImportedCodeGeneratesToCodeThatTheCompilerAccepts)
{
    const CompileCase& c = GetParam();
    if (QStandardPaths::findExecutable(QLatin1String(c.tool)).isEmpty())
        GTEST_SKIP() << c.tool << " is not installed (scripts/deps.sh lists its package)";
    const std::string original = readFixture(c.fixture);
    const auto before = refusal(c, original, QLatin1String(c.fixture));
    ASSERT_FALSE(before) << "the fixture itself does not build:\n" << *before;

    pugi::xml_document first;
    importOk(original, c.language, first);
    std::string code;
    ASSERT_TRUE(
        GenerateCode(first.document_element(), language(c.language).unit, TCodeGenOptions(), code).ok());
    const std::string checked = withoutScriptElement(code);
    const auto after = refusal(c, checked, QLatin1String(c.fixture));
    EXPECT_FALSE(after) << *after << "\n----\n" << checked;

    pugi::xml_document second;
    importOk(code, c.language, second);
    first.document_element().remove_attribute("Enabled");
    EXPECT_EQ(treeText(second.document_element()), treeText(first.document_element())) << code;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, CompileCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CompileCase>& info) {
                             std::string name;
                             for (const char* p = info.param.fixture; *p; ++p)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

} // namespace
} // namespace ostrel::test
