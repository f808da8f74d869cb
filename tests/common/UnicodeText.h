#pragma once

#include <QString>

#include <random>

namespace ostrel::test {

// Text from all over Unicode: letters with combining marks, right-to-left words, CJK and
// characters beyond the Basic Multilingual Plane, the line and paragraph separators, and the
// syntax characters of both diagram languages. It starts with "u" and ends with "z".
QString randomUnicodeText(std::mt19937& random);

} // namespace ostrel::test
