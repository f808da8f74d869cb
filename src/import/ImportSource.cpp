#include "import/ImportSource.h"

#include "import/CFamilyReader.h"
#include "import/ImportTree.h"
#include "import/PascalReader.h"
#include "import/PythonReader.h"
#include "model/NodeKinds.h"
#include "model/XmlAttributes.h"

#include <QFileInfo>
#include <QStringDecoder>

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

// The characters a project cannot hold, since XML 1.0 has no room for them even as a reference:
// the control characters other than tab and line feed (NUL among them), U+FFFE and U+FFFF. Gives
// the code point and the length of its UTF-8 form at `i`, or 0 for a character a project holds.
std::size_t unstorableAt(std::string_view s, std::size_t i, char32_t& code)
{
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x20 && c != '\t' && c != '\n') {
        code = c;
        return 1;
    }
    if (c == 0xEF && i + 2 < s.size() && (unsigned char)s[i + 1] == 0xBF &&
        ((unsigned char)s[i + 2] == 0xBE || (unsigned char)s[i + 2] == 0xBF)) {
        code = (unsigned char)s[i + 2] == 0xBE ? 0xFFFE : 0xFFFF;
        return 3;
    }
    return 0;
}

QByteArray hexDigits(char32_t code, int width)
{
    return QByteArray::number(uint(code), 16).toUpper().rightJustified(width, '0');
}

enum class SourceFamily
{
    C, // C and C++
    Java,
    CSharp,
    JavaScript,
    Python,
    Pascal,
};

SourceFamily familyOf(const LanguageItem& language)
{
    switch (language.unit) {
    case GeneratorUnit::XMLPascal:
        return SourceFamily::Pascal;
    case GeneratorUnit::XMLJavaScript:
        return SourceFamily::JavaScript;
    case GeneratorUnit::XMLJava:
        return SourceFamily::Java;
    case GeneratorUnit::XMLPython:
        return SourceFamily::Python;
    case GeneratorUnit::XMLCSharp:
        return SourceFamily::CSharp;
    case GeneratorUnit::XMLCpp:
        break;
    }
    return SourceFamily::C;
}

// The escape that stands for `code` inside an ordinary string or character literal of the
// language, with the same meaning: fixed-length forms only, so that no digit after it can join.
std::string literalEscape(SourceFamily family, char32_t code)
{
    QByteArray e;
    switch (family) {
    case SourceFamily::C:
    case SourceFamily::Java:
        e = code < 0x100 ? '\\' + QByteArray::number(uint(code), 8).rightJustified(3, '0')
                         : "\\u" + hexDigits(code, 4);
        break;
    case SourceFamily::CSharp:
        e = "\\u" + hexDigits(code, 4);
        break;
    case SourceFamily::JavaScript:
    case SourceFamily::Python:
        e = code < 0x100 ? "\\x" + hexDigits(code, 2) : "\\u" + hexDigits(code, 4);
        break;
    case SourceFamily::Pascal:
        // The literal is closed, the character given by its number, and the literal reopened.
        e = "'#" + QByteArray::number(uint(code)) + "'";
        break;
    }
    return e.toStdString();
}

// Where a character stands in the code, as the readers see it.
enum class Place
{
    Code,
    Comment,
    Literal,    // an ordinary string or character literal, whose escapes are read
    RawLiteral, // a literal that reads no escapes (r"..." in Python, R"(...)" in C++, @"..." in C#)
};

// Rewrites every character of `text` that a project cannot hold, so that the program keeps its
// meaning: inside a literal it becomes the language's own escape for it, inside a comment its
// number as text ("\x1B"), and in code, where only the blanks VT and FF are allowed, a blank. A
// raw literal has no escapes, so one that holds such a character cannot be kept: `failure` gets
// the offset. Counts what was rewritten in `rewritten` and gives where the first one stood.
std::string withStorableCharacters(const std::string& text, SourceFamily family, std::size_t& rewritten,
                                   std::size_t& firstOffset, std::size_t& failure)
{
    rewritten = 0;
    failure = std::string::npos;
    firstOffset = std::string::npos;
    // Most code holds none: nothing to copy then.
    bool any = false;
    for (std::size_t i = 0; i < text.size() && !any; ++i) {
        char32_t code;
        any = unstorableAt(text, i, code) != 0;
    }
    if (!any)
        return text;

    std::string out;
    out.reserve(text.size() + 64);
    Place place = Place::Code;
    std::string closing;       // what ends the current comment or literal
    bool escapes = true;       // a backslash in the literal escapes the next character
    bool doubledQuote = false; // the literal's quote is written twice to stand for itself
    bool lineEnds = false;     // a line break ends the comment or literal
    bool atLineStart = true;   // only blanks since the last line break (Python's indentation)
    const auto startsWith = [&](std::size_t i, std::string_view w) {
        return text.compare(i, w.size(), w) == 0;
    };
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        if (const std::size_t length = unstorableAt(text, i, code)) {
            if (++rewritten == 1)
                firstOffset = i;
            switch (place) {
            case Place::Literal:
                out += literalEscape(family, code);
                break;
            case Place::RawLiteral:
                failure = i;
                return std::string();
            case Place::Comment:
                out += code < 0x100 ? "\\x" + hexDigits(code, 2).toStdString()
                                    : "\\u" + hexDigits(code, 4).toStdString();
                break;
            case Place::Code:
                // Python does not count a form feed at the start of a line as indentation.
                if (!(family == SourceFamily::Python && atLineStart && code == '\f'))
                    out += ' ';
                break;
            }
            i += length;
            continue;
        }
        const char c = text[i];
        if (place == Place::Code) {
            std::size_t open = 0;
            if (c == '\n') {
                atLineStart = true;
            } else if (c != ' ' && c != '\t') {
                atLineStart = false;
            }
            const bool cLike = family != SourceFamily::Python && family != SourceFamily::Pascal;
            if ((cLike || family == SourceFamily::Pascal) && startsWith(i, "//")) {
                place = Place::Comment, closing = "\n", lineEnds = true, open = 2;
            } else if (cLike && startsWith(i, "/*")) {
                place = Place::Comment, closing = "*/", lineEnds = false, open = 2;
            } else if (family == SourceFamily::Python && c == '#') {
                place = Place::Comment, closing = "\n", lineEnds = true, open = 1;
            } else if (family == SourceFamily::Pascal && c == '{') {
                place = Place::Comment, closing = "}", lineEnds = false, open = 1;
            } else if (family == SourceFamily::Pascal && startsWith(i, "(*")) {
                place = Place::Comment, closing = "*)", lineEnds = false, open = 2;
            } else if (family == SourceFamily::Pascal && c == '\'') {
                place = Place::Literal, closing = "'", escapes = false, doubledQuote = true, lineEnds = true;
                open = 1;
            } else if (c == '"' || c == '\'' || (c == '`' && family == SourceFamily::JavaScript)) {
                // The letters just before the quote say what kind of literal it is.
                std::size_t p = i;
                while (p > 0 && import::isIdentChar(text[p - 1]))
                    --p;
                const std::string prefix = text.substr(p, i - p);
                const bool hasR = prefix.find_first_of("rR") != std::string::npos;
                escapes = true;
                doubledQuote = false;
                lineEnds = c != '`';
                closing = std::string(1, c);
                open = 1;
                place = Place::Literal;
                if (family == SourceFamily::Python) {
                    if (prefix.size() <= 2 && hasR)
                        place = Place::RawLiteral, escapes = false;
                    if (startsWith(i, std::string(3, c)))
                        closing = std::string(3, c), lineEnds = false, open = 3;
                } else if (family == SourceFamily::C && c == '"' && !prefix.empty() && prefix.back() == 'R') {
                    // R"delimiter( ... )delimiter"
                    const std::size_t paren = text.find('(', i + 1);
                    if (paren != std::string::npos) {
                        closing = ')' + text.substr(i + 1, paren - i - 1) + '"';
                        place = Place::RawLiteral, escapes = false, lineEnds = false, open = paren + 1 - i;
                    }
                } else if (family == SourceFamily::CSharp && c == '"' &&
                           ((i > 0 && text[i - 1] == '@') || (i > 1 && text[i - 2] == '@'))) {
                    place = Place::RawLiteral, escapes = false, doubledQuote = true, lineEnds = false;
                } else if ((family == SourceFamily::CSharp || family == SourceFamily::Java) &&
                           startsWith(i, "\"\"\"")) {
                    closing = "\"\"\"", lineEnds = false, open = 3;
                    if (family == SourceFamily::CSharp)
                        place = Place::RawLiteral, escapes = false;
                }
            }
            if (open == 0)
                open = 1;
            out.append(text, i, open);
            i += open;
            continue;
        }
        // Inside a comment or a literal.
        if (place != Place::Comment && escapes && c == '\\' && i + 1 < text.size()) {
            out.append(text, i, 1);
            ++i;
            if (unstorableAt(text, i, code) == 0) {
                out.append(text, i, 1);
                ++i;
            }
            continue;
        }
        if (startsWith(i, closing)) {
            if (doubledQuote && startsWith(i + closing.size(), closing)) {
                out.append(text, i, 2 * closing.size());
                i += 2 * closing.size();
                continue;
            }
            out += closing;
            i += closing.size();
            place = Place::Code;
            atLineStart = closing == "\n";
            continue;
        }
        if (c == '\n' && lineEnds) {
            place = Place::Code;
            atLineStart = true;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

bool canImportLanguage(const LanguageItem& language)
{
    (void)language;
    return true;
}

namespace {

Result importText(const std::string& original, const LanguageItem& language, const QString& baseName,
                  pugi::xml_document& out, QStringList* warnings)
{
    std::size_t rewritten = 0, first = 0, rawFailure = 0;
    const std::string text =
        withStorableCharacters(original, familyOf(language), rewritten, first, rawFailure);
    if (rawFailure != std::string::npos) {
        out.reset();
        return Result::failure(positionOf(original, rawFailure) +
                               QStringLiteral(": a raw literal holds a control character, which a project "
                                              "cannot hold and a raw literal cannot escape"));
    }
    if (rewritten > 0 && warnings) {
        warnings->append(QStringLiteral("%1: %2 control character(s) that a project cannot hold were written "
                                        "as escapes (in literals and comments) or blanks (in code)")
                             .arg(positionOf(original, first))
                             .arg(rewritten));
    }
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
                    pugi::xml_document& out, QStringList* warnings)
{
    // Text from a QString is valid UTF-8 already: only the line breaks are made alike.
    const QByteArray utf8 = text.toUtf8();
    std::string_view view(utf8.constData(), size_t(utf8.size()));
    if (!view.empty() && view.back() == '\x1A')
        view.remove_suffix(1);
    return importText(normalised(view), language, baseName, out, warnings);
}

Result importSourceBytes(const QByteArray& bytes, const LanguageItem& language, const QString& baseName,
                         pugi::xml_document& out, QStringList* warnings)
{
    // A byte order mark of UTF-32 or UTF-16 names the encoding (UTF-32's little-endian mark starts
    // like UTF-16's, so it is tried first). Bytes that do not follow it are an error: they are no
    // text in that encoding, and reading them as something else would give nonsense.
    const struct
    {
        const char* mark;
        qsizetype size;
        QStringConverter::Encoding encoding;
        const char* name;
    } marks[] = {
        {"\xFF\xFE\0\0", 4, QStringConverter::Utf32LE, "UTF-32"},
        {"\0\0\xFE\xFF", 4, QStringConverter::Utf32BE, "UTF-32"},
        {"\xFF\xFE", 2, QStringConverter::Utf16LE, "UTF-16"},
        {"\xFE\xFF", 2, QStringConverter::Utf16BE, "UTF-16"},
    };
    for (const auto& m : marks) {
        if (!bytes.startsWith(QByteArrayView(m.mark, m.size)))
            continue;
        QByteArrayView body = QByteArrayView(bytes).sliced(m.size);
        QStringDecoder decoder(m.encoding, QStringDecoder::Flag::Stateless);
        // The mark is one code unit long; a part of one at the end or an unpaired surrogate is no
        // text in that encoding.
        const QString text = decoder.decode(body);
        if (decoder.hasError() || body.size() % m.size != 0 || !text.isValidUtf16()) {
            out.reset();
            return Result::failure(
                QStringLiteral("1:1: the file starts with a %1 byte order mark but is not valid %1")
                    .arg(QLatin1String(m.name)));
        }
        return importSource(text, language, baseName, out, warnings);
    }
    std::string decoded;
    if (!decodeSourceBytes(bytes, decoded) && warnings)
        warnings->append(QStringLiteral("the file is not valid UTF-8; it was read as Windows-1252"));
    return importText(decoded, language, baseName, out, warnings);
}

} // namespace ostrel
