#pragma once

#include <cstdint>

namespace folha
{

// Character tables a line printer can be told to use for the bytes 128 to 255.
enum class CodePage : std::uint8_t {
    FileOwn, // the file's own encoding: UTF-8, or Windows-1252 when it is not valid UTF-8
    Windows1252,
    Cp437,
    Cp850,
    Cp860,
    Brascii, // Brazilian national standard, ISO 8859-1 with OE ligatures
    Abicomp, // Brazilian national standard used by Brazilian printers
};

// The character a byte of 128..255 stands for in a table; 0 when the table has none there.
// FileOwn decodes as Windows-1252 here (the UTF-8 path is the caller's).
char32_t decodeHigh(CodePage table, unsigned char byte);

// The character an ASCII byte prints as under an international set chosen by ESC R n
// (0 USA ... 13 Korea, 64 Legal); unknown sets print plain ASCII.
char32_t nationalChar(int set, unsigned char byte);

// The table that ESC ( t assigns for the registered table (d2, d3); FileOwn when unknown.
CodePage tableForRegistration(int d2, int d3);

} // namespace folha
