/*
 * Turns the bytes of an XML file into UTF-8. It first looks for UTF-16 and UTF-32 in the first
 * bytes, then for a UTF-8 byte order mark, and otherwise uses the encoding named in the XML
 * declaration. UTF-8 input is validated by firstInvalidUtf8, and a failure is located by
 * positionOf. Other 8-bit encodings go through Qt's converters and a round trip back to the
 * original bytes. Failures come back as Result messages naming `origin`, and `utf8` is written
 * only on success.
 */
#include "model/XmlTextEncoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

namespace ostrel {

namespace {

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix)
{
    // A buffer shorter than the prefix never matches, which keeps the indexing below in range.
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix) {
        if ((unsigned char)bytes[i++] != c)
            return false;
    }
    return true;
}

struct WideEncoding
{
    QStringConverter::Encoding encoding;
    const char* name;
    qsizetype bom; // bytes of the byte order mark, 0 without one
};

// UTF-16 and UTF-32 announce themselves in the first four bytes: with a byte order mark, or by
// the zero bytes around the "<" that every XML document starts with.
std::optional<WideEncoding> wideEncoding(const QByteArray& b)
{
    // Order matters: the UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so it must
    // be tested first or a UTF-32LE file would be decoded as UTF-16LE.
    if (startsWith(b, {0x00, 0x00, 0xFE, 0xFF}))
        return WideEncoding{QStringConverter::Utf32BE, "UTF-32", 4};
    if (startsWith(b, {0xFF, 0xFE, 0x00, 0x00}))
        return WideEncoding{QStringConverter::Utf32LE, "UTF-32", 4};
    if (startsWith(b, {0xFE, 0xFF}))
        return WideEncoding{QStringConverter::Utf16BE, "UTF-16", 2};
    if (startsWith(b, {0xFF, 0xFE}))
        return WideEncoding{QStringConverter::Utf16LE, "UTF-16", 2};
    // Without a mark, UTF-32 is recognised by '<' alone, but UTF-16 only by the pair "<?", so a
    // UTF-16 file with neither a mark nor a declaration is not recognised here.
    if (startsWith(b, {0x00, 0x00, 0x00, 0x3C}))
        return WideEncoding{QStringConverter::Utf32BE, "UTF-32", 0};
    if (startsWith(b, {0x3C, 0x00, 0x00, 0x00}))
        return WideEncoding{QStringConverter::Utf32LE, "UTF-32", 0};
    if (startsWith(b, {0x00, 0x3C, 0x00, 0x3F}))
        return WideEncoding{QStringConverter::Utf16BE, "UTF-16", 0};
    if (startsWith(b, {0x3C, 0x00, 0x3F, 0x00}))
        return WideEncoding{QStringConverter::Utf16LE, "UTF-16", 0};
    return std::nullopt;
}

// The encoding name of the XML declaration the text starts with; empty without one.
QString declaredEncoding(const QByteArray& bytes)
{
    // The declaration must open the text. The lazy [^>]*? stays inside the declaration, \b stops a
    // longer word ending in "encoding" from matching, and \1 requires the closing quote to be the
    // same as the opening one.
    static const QRegularExpression declaration(
        QStringLiteral("^<\\?xml\\s[^>]*?\\bencoding\\s*=\\s*([\"'])([^\"'<>]*)\\1"));
    // The declaration is ASCII in every 8-bit encoding; it is near the start or nowhere.
    const QString head = QString::fromLatin1(bytes.left(1024));
    // fromLatin1 maps each byte to one character, so any 8-bit input converts before matching.
    const QRegularExpressionMatch m = declaration.match(head);
    return m.hasMatch() ? m.captured(2).trimmed() : QString();
}

bool isUtf8Name(const QString& name)
{
    return name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

bool isWideName(const QString& name)
{
    // Matches names such as UTF-16, utf32le, UCS-2 and UCS4BE. A file that reaches this test was
    // not recognised as wide by its first bytes, so such a declaration cannot be true.
    static const QRegularExpression wide(QStringLiteral("^(UTF|UCS)-?(16|32|2|4)(BE|LE)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return wide.match(name).hasMatch();
}

// Line and column (from 1, counted in characters) of a byte offset in UTF-8 text that is well
// formed up to there.
QString positionOf(const QByteArray& text, qsizetype offset)
{
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const auto c = (unsigned char)text[i];
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c < 0x80 || c >= 0xC0) {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

qsizetype firstInvalidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Only the UTF-8 form is checked: unlike xmlCharacterLength, U+FFFE, U+FFFF and control
        // characters pass.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90; // overlong
            else if (c == 0xF4)
                high = 0x8F; // beyond U+10FFFF
        } else {
            // Lead bytes 0x80 to 0xC1 (continuation bytes and overlong two-byte starts) and 0xF5
            // and above start no sequence.
            return i;
        }
        // The length test comes first, so a sequence cut short by the end is reported at its lead
        // byte and the later reads stay in range.
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        }
        i += length;
    }
    return -1;
}

Result xmlTextToUtf8(const QByteArray& bytes, const QString& origin, QByteArray& utf8)
{
    if (const std::optional<WideEncoding> wide = wideEncoding(bytes)) {
        QStringDecoder decoder(wide->encoding, QStringConverter::Flag::Stateless);
        // The mark is skipped by slicing off `bom` bytes, and a decoding error anywhere refuses
        // the whole file.
        const QString text = decoder(QByteArrayView(bytes).sliced(wide->bom));
        if (decoder.hasError()) {
            return Result::failure(
                QStringLiteral("%1: the file is written in %2, but not all of its bytes are valid %2.")
                    .arg(origin, QLatin1String(wide->name)));
        }
        utf8 = text.toUtf8();
        return Result::success();
    }

    const qsizetype bom = startsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    const QByteArray body = bom ? bytes.sliced(bom) : bytes;
    const QString declared = declaredEncoding(body);
    // Three cases are read as UTF-8: no declared encoding, a UTF-8 name, or a UTF-8 mark. The mark
    // overrides any other declared name. After validation, the bytes are kept as they are, with
    // only the mark removed.
    if (declared.isEmpty() || isUtf8Name(declared) || bom) {
        if (const qsizetype bad = firstInvalidUtf8(body); bad >= 0) {
            return Result::failure(
                QStringLiteral("%1: the byte at %2 is not UTF-8. If the file is in another encoding, "
                               "declare it on its first line, such as <?xml version=\"1.0\" "
                               "encoding=\"windows-1252\"?>.")
                    .arg(origin, positionOf(body, bad)));
        }
        utf8 = body;
        return Result::success();
    }
    if (isWideName(declared)) {
        return Result::failure(
            QStringLiteral("%1: the file declares the encoding \"%2\", but it is not written in it.")
                .arg(origin, declared));
    }
    const QByteArray name = declared.toLatin1();
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    // isValid is false when Qt has no converter for the name, for instance a misspelt one.
    if (!decoder.isValid()) {
        return Result::failure(
            QStringLiteral("%1: the file declares the encoding \"%2\", which Ostrel cannot read.")
                .arg(origin, declared));
    }
    const QString text = decoder(body);
    // Some decoders skip bytes they cannot map without saying so; encoding the text again shows
    // whether anything was lost.
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    // The conditions run left to right: encoder.isValid is checked before encoding, and
    // encoder.hasError is read only after encoder(text) has run.
    if (decoder.hasError() || !encoder.isValid() || QByteArray(encoder(text)) != body || encoder.hasError()) {
        return Result::failure(QStringLiteral("%1: the file holds bytes that are not valid in the encoding "
                                              "\"%2\" it declares.")
                                   .arg(origin, declared));
    }
    utf8 = text.toUtf8();
    return Result::success();
}

} // namespace ostrel
