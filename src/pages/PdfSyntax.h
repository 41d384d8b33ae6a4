#pragma once

#include <QByteArray>
#include <QRgb>
#include <QString>

#include <utility>
#include <vector>

// Pieces of PDF syntax for MonoPdfWriter.
namespace pages::pdf
{

// A number with up to the given decimals, without trailing zeros.
void appendNumber(QByteArray &out, double value, int decimals = 3);
QByteArray number(double value);
void appendHex4(QByteArray &out, unsigned value);
// A byte of a glyph code inside a literal string; writes at most two bytes, returns the end.
char *putCode(char *out, char byte);
// "r g b op" and a line end.
void appendColor(QByteArray &out, QRgb color, const char *op);
// A text string for the document information.
QByteArray textString(const QString &text);
// The ToUnicode CMap of two-byte glyph codes, each with its character.
QByteArray toUnicodeCMap(const std::vector<std::pair<unsigned, char16_t>> &glyphs);
// The same with the characters each glyph stands for (several for a ligature).
QByteArray toUnicodeCMap(const std::vector<std::pair<unsigned, QString>> &glyphs);

} // namespace pages::pdf
