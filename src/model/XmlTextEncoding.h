#pragma once

#include "model/Result.h"

#include <QByteArray>
#include <QString>

namespace ostrel {

// The text of an XML file as UTF-8, whatever encoding it came in:
// - UTF-16 and UTF-32, known by their byte order mark or by how "<?" is spelt, are converted;
// - an 8-bit file is read in the encoding its XML declaration names (windows-1252, ISO-8859-2,
//   KOI8-R and every other encoding the platform can decode); a name it cannot decode, or bytes
//   that are not valid in the encoding named, are refused;
// - a file that declares no encoding, or UTF-8, must be UTF-8: any other byte is refused with its
//   line and column and a hint to declare the encoding, never dropped.
// `origin` names the file in messages. A UTF-8 byte order mark is dropped.
Result xmlTextToUtf8(const QByteArray& bytes, const QString& origin, QByteArray& utf8);

// Offset of the first byte that does not belong to a well-formed UTF-8 sequence (overlong forms,
// surrogates and values beyond U+10FFFF included); -1 when all of them do.
qsizetype firstInvalidUtf8(const QByteArray& bytes);

} // namespace ostrel
