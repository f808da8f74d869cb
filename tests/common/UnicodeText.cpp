/*
 * Makes a random string of one to twelve characters drawn from a fixed table. Each character has a
 * one-in-four chance of being followed by a combining acute accent, and the whole string is framed
 * by "u" and "z".
 */
#include "UnicodeText.h"

#include <iterator>

namespace ostrel::test {

QString randomUnicodeText(std::mt19937& random)
{
    static const char32_t singles[] = {
        U'a',          U'Z',      U'7',          U' ',          U'\u00e9',     U'\u00df',     U'\u4e2d',
        U'\u6587',     U'\u05e9', U'\u05dc',     U'\u0627',     U'\u0644',     U'\u200f',     U'\u0085',
        U'\u2028',     U'\u2029', U'\U0001F642', U'\U0001F680', U'\U00020000', U'\U0002A6D6', U'\U00010330',
        U'\U0001D11E', U'<',      U'>',          U'&',          U'#',          U';',          U':',
        U'"',          U'\'',     U'\\',         U'$',          U'[',          U']',          U'(',
        U')',          U'{',      U'}',          U'|',          U'*',          U'_',          U'~',
        U'%',          U'@',      U'`',          U'\uFFFD'};
    // Uniform over 0..n-1 from the caller's generator, so one seed reproduces the same text.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    QString text = QStringLiteral("u");
    for (int i = 1 + pick(12); i > 0; --i) {
        // fromUcs4 writes a surrogate pair for code points beyond U+FFFF, so one pick can add two
        // UTF-16 units. At most 12 × (2 + 1) + 2 = 38 units in all.
        const char32_t c = singles[pick(int(std::size(singles)))];
        text += QString::fromUcs4(&c, 1);
        if (pick(4) == 0)
            text += QChar(0x0301); // a combining acute accent on what came before
    }
    // The plain letters at both ends keep marks and separators away from the string's edges.
    return text + QLatin1Char('z');
}

} // namespace ostrel::test
