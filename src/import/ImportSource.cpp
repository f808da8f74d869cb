#include "import/ImportSource.h"

#include "import/CFamilyReader.h"
#include "import/ImportTree.h"
#include "import/PascalReader.h"
#include "import/PythonReader.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <string>

namespace ostrel {

namespace {

struct Extension
{
    const char* ext;
    const char* language;
};

constexpr Extension kExtensions[] = {
    {"java", "Java"},      {"c", "C/Cpp"},    {"h", "C/Cpp"},    {"cpp", "C/Cpp"},     {"cc", "C/Cpp"},
    {"cxx", "C/Cpp"},      {"hpp", "C/Cpp"},  {"cs", "CSharp"},  {"js", "JavaScript"}, {"mjs", "JavaScript"},
    {"cjs", "JavaScript"}, {"pas", "Delphi"}, {"dpr", "Delphi"}, {"pp", "Delphi"},     {"lpr", "Delphi"},
    {"py", "Python"},      {"pyw", "Python"},
};

// Windows-1252 for the bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        // Code is mostly ASCII: eight bytes at a time while no byte has its top bit set.
        while (i + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= s.size())
            break;
        const unsigned char c = (unsigned char)s[i];
        size_t n;
        unsigned min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            min = 0x10000;
        } else {
            return false;
        }
        unsigned cp = c & (0x3F >> n);
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const unsigned char d = (unsigned char)s[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// Lines break at CR LF, CR or LF; the readers see only LF.
std::string normalised(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    for (size_t cr = s.find('\r'); cr != std::string_view::npos; cr = s.find('\r', i)) {
        out.append(s.data() + i, cr - i);
        out += '\n';
        i = cr + 1;
        if (i < s.size() && s[i] == '\n')
            ++i;
    }
    out.append(s.data() + i, s.size() - i);
    return out;
}

QString positionOf(std::string_view text, size_t offset)
{
    if (offset > text.size())
        offset = text.size();
    int line = 1;
    size_t start = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    int column = 1;
    for (size_t i = start; i < offset; ++i)
        column += ((unsigned char)text[i] & 0xC0) != 0x80;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

} // namespace

bool canImportLanguage(const LanguageItem& language)
{
    (void)language;
    return true;
}

namespace {

Result importText(const std::string& text, const LanguageItem& language, const QString& baseName,
                  pugi::xml_document& out)
{
    out.reset();
    pugi::xml_node root = import::addNode(out, "Root", ModeFile, baseName.toStdString(), "");
    try {
        switch (language.unit) {
        case GeneratorUnit::XMLPascal:
            import::readPascal(text, root);
            break;
        case GeneratorUnit::XMLJavaScript:
            import::readCFamily(text, import::CFlavour::JavaScript, root);
            break;
        case GeneratorUnit::XMLJava:
            import::readCFamily(text, import::CFlavour::Java, root);
            break;
        case GeneratorUnit::XMLCpp:
            import::readCFamily(text, import::CFlavour::Cpp, root);
            break;
        case GeneratorUnit::XMLCSharp:
            import::readCFamily(text, import::CFlavour::CSharp, root);
            break;
        case GeneratorUnit::XMLPython:
            import::readPython(text, root);
            break;
        }
    } catch (const import::ReadError& e) {
        out.reset();
        return Result::failure(positionOf(text, e.offset) + QStringLiteral(": ") +
                               QString::fromStdString(e.message));
    }
    setAttr(root, "Language", std::string_view(language.text));
    return Result::success();
}

} // namespace

const LanguageItem* languageForFileName(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    for (const Extension& e : kExtensions) {
        if (ext == QLatin1String(e.ext))
            return findLanguageByText(QLatin1String(e.language));
    }
    return nullptr;
}

bool decodeSourceBytes(const QByteArray& bytes, std::string& text)
{
    std::string_view raw(bytes.constData(), size_t(bytes.size()));
    if (!raw.empty() && raw.back() == '\x1A')
        raw.remove_suffix(1);
    if (raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    if (isValidUtf8(raw)) {
        text = normalised(raw);
        return true;
    }
    std::string utf8;
    utf8.reserve(raw.size() + raw.size() / 2);
    for (char ch : raw) {
        const unsigned char c = (unsigned char)ch;
        char32_t u = c;
        if (c >= 0x80 && c < 0xA0)
            u = kCp1252[c - 0x80];
        if (u < 0x80) {
            utf8 += char(u);
        } else if (u < 0x800) {
            utf8 += char(0xC0 | (u >> 6));
            utf8 += char(0x80 | (u & 0x3F));
        } else {
            utf8 += char(0xE0 | (u >> 12));
            utf8 += char(0x80 | ((u >> 6) & 0x3F));
            utf8 += char(0x80 | (u & 0x3F));
        }
    }
    text = normalised(utf8);
    return false;
}

Result importSource(const QString& text, const LanguageItem& language, const QString& baseName,
                    pugi::xml_document& out)
{
    // Text from a QString is valid UTF-8 already: only the line breaks are made alike.
    const QByteArray utf8 = text.toUtf8();
    std::string_view view(utf8.constData(), size_t(utf8.size()));
    if (!view.empty() && view.back() == '\x1A')
        view.remove_suffix(1);
    return importText(normalised(view), language, baseName, out);
}

Result importSourceBytes(const QByteArray& bytes, const LanguageItem& language, const QString& baseName,
                         pugi::xml_document& out, QStringList* warnings)
{
    std::string decoded;
    if (!decodeSourceBytes(bytes, decoded) && warnings)
        warnings->append(QStringLiteral("the file is not valid UTF-8; it was read as Windows-1252"));
    return importText(decoded, language, baseName, out);
}

} // namespace ostrel
