// Characters that a project cannot hold, and files in other encodings than UTF-8: the program's
// meaning is kept, nothing is cut or dropped silently.
#include "ImportTestSupport.h"

#include "../common/CliTestSupport.h"

#include "model/ProjectDocument.h"

#include <QDir>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace ostrel::test {
namespace {

// The whole tree as text, and the same after a save and a load: what the project file keeps.
std::string savedTreeText(const pugi::xml_document& imported)
{
    ProjectDocument document;
    document.xml().reset(imported);
    const QByteArray saved = document.toText();
    ProjectDocument reloaded;
    const Result r = reloaded.loadFromText(saved, QStringLiteral("saved.xml"));
    EXPECT_TRUE(r.ok()) << r.error().toStdString();
    return treeText(reloaded.root());
}

TEST(ImportCharacters, ControlCharactersBecomeTheLanguagesOwnEscapesWithAWarning)
{
    struct Case
    {
        const char* language;
        std::string code;
        std::string kept; // what the saved project holds in place of the character
    };
    using namespace std::string_literals;
    const Case cases[] = {
        // In literals: the escape with the same meaning, of a fixed length so that no digit
        // after it joins it ("\x1B1" would be one character in C).
        {"C/Cpp", "x = \"<\x1b>1\";\n", "x = \"<\\033>1\";"},
        {"C/Cpp", "c = '\x01';\n", "c = '\\001';"},
        {"Java", "s = \"\x08\" + \"\\\"\x0c\";\n", "s = \"\\010\" + \"\\\"\\014\";"},
        {"CSharp", "s = \"<\x0b>\";\n", "s = \"<\\u000B>\";"},
        {"JavaScript", "s = `a\x1f` + 'b\x1b';\n", "s = `a\\x1F` + 'b\\x1B';"},
        {"Python", "s = \"a\x1f\" + b'\x02'\n", "s = \"a\\x1F\" + b'\\x02'"},
        {"Python", "s = '''x\x1by'''\n", "s = '''x\\x1By'''"},
        {"Delphi",
         "S := 'a\x1b"
         "b';\n",
         "S := 'a'#27'b';"},
        {"Delphi", "S := 'it''s\x07';\n", "S := 'it''s'#7'';"},
        // A NUL neither cuts the statement nor the comment it stands in.
        {"C/Cpp", "x = 2; /* a\0b */ x = 3;\n"s, "a\\x00b"},
        {"C/Cpp", "x = \"a\0b\";\n"s, "x = \"a\\000b\";"},
        // In code, the blanks VT and FF stay blanks.
        {"C/Cpp", "x = 1;\x0by = 2;\n", "x = 1; y = 2;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.code);
        pugi::xml_document doc;
        QStringList warnings;
        const Result r = importSourceBytes(QByteArray::fromStdString(c.code), language(c.language),
                                           QStringLiteral("f"), doc, &warnings);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(QStringLiteral("control character")))
            << warnings.first().toStdString();
        const std::string tree = savedTreeText(doc);
        EXPECT_NE(tree.find(c.kept), std::string::npos) << tree;
        if (c.code.find("x = 3;") != std::string::npos) {
            EXPECT_NE(tree.find("x = 3;"), std::string::npos) << tree;
        }
    }

    // Code without such characters gives no warning.
    pugi::xml_document doc;
    QStringList warnings;
    ASSERT_TRUE(
        importSourceBytes("x = \"\\x1b\";\n", language("C/Cpp"), QStringLiteral("f"), doc, &warnings).ok());
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(ImportCharacters, ARawLiteralThatHoldsAControlCharacterIsRefusedWithItsPlace)
{
    const struct
    {
        const char* language;
        const char* code;
        const char* message;
    } cases[] = {
        {"Python", "x = 1\ns = r\"a\x1b\"\n", "2:8: a raw literal"},
        {"C/Cpp", "s = R\"(\x1b)\";\n", "1:8: a raw literal"},
        {"CSharp", "s = @\"\x1b\";\n", "1:7: a raw literal"},
    };
    for (const auto& c : cases) {
        pugi::xml_document doc;
        const Result r =
            importSourceBytes(QByteArray(c.code), language(c.language), QStringLiteral("f"), doc);
        ASSERT_FALSE(r.ok()) << c.code;
        EXPECT_TRUE(r.error().startsWith(QLatin1String(c.message))) << r.error().toStdString();
        EXPECT_FALSE(doc.document_element());
    }
}

TEST(ImportCharacters, UnicodeFilesWithAByteOrderMarkAreDecoded)
{
    const QString code = QStringLiteral("x = 1; // caf\u00e9 \U0001F642\ny = 2;\n");
    const struct
    {
        QStringConverter::Encoding encoding;
        const char* name;
    } encodings[] = {{QStringConverter::Utf16LE, "UTF-16LE"},
                     {QStringConverter::Utf16BE, "UTF-16BE"},
                     {QStringConverter::Utf32LE, "UTF-32LE"},
                     {QStringConverter::Utf32BE, "UTF-32BE"}};
    // The same as the UTF-8 file gives.
    pugi::xml_document utf8;
    ASSERT_TRUE(importSourceBytes(code.toUtf8(), language("C/Cpp"), QStringLiteral("f"), utf8).ok());
    for (const auto& e : encodings) {
        SCOPED_TRACE(e.name);
        QStringEncoder encoder(e.encoding, QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(code);
        pugi::xml_document doc;
        QStringList warnings;
        const Result r = importSourceBytes(bytes, language("C/Cpp"), QStringLiteral("f"), doc, &warnings);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        const std::string tree = treeText(doc.document_element());
        EXPECT_EQ(tree, treeText(utf8.document_element()));
        EXPECT_NE(tree.find("caf\xC3\xA9 \xF0\x9F\x99\x82"), std::string::npos) << tree;
    }

    // Bytes that do not follow the mark are refused with the place, not read as something else:
    // half a code unit at the end, an unpaired surrogate.
    for (const QByteArray& odd : {QByteArray("\xFF\xFEx\0=", 5), QByteArray("\xFE\xFF\0x\xD8\0\0y", 8)}) {
        pugi::xml_document doc;
        const Result r = importSourceBytes(odd, language("C/Cpp"), QStringLiteral("f"), doc);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().startsWith(QStringLiteral("1:1: ")) &&
                    r.error().contains(QStringLiteral("UTF-16")))
            << r.error().toStdString();
    }
}

TEST(ImportCharacters, AStandardInputThatIsClosedOrAFolderFailsAndWritesNothing)
{
    QTemporaryDir dir;
    for (const char* redirect : {"<&-", "< /"}) {
        SCOPED_TRACE(redirect);
        QProcess shell;
        shell.setWorkingDirectory(dir.path());
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("exec '%1' import - --language c -o out.xml %2")
                                               .arg(QStringLiteral(OSTREL_CLI), QLatin1String(redirect))});
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(shell.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(shell.readAllStandardError());
        EXPECT_TRUE(err.startsWith(QStringLiteral("standard input: "))) << err.toStdString();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no project is written";
    }
}

} // namespace
} // namespace ostrel::test
