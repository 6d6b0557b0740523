#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Text on the wire and in the program's files is one byte per character in
// Windows-1252, the code page the game's admins use. Every byte maps to exactly
// one character and back, so binary data survives a round trip unchanged: the
// five byte values that Windows-1252 leaves undefined map to the C1 control
// characters of the same code, as Windows itself does.
namespace Cp1252 {

QString decode(QByteArrayView bytes);
// Characters outside the code page become '?'.
QByteArray encode(QStringView text);

} // namespace Cp1252
