#pragma once

#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>

// The About window's text lines and links, worked out without a window.
namespace aboutText
{

inline constexpr int kLineCount = 9;

struct Lines {
    std::array<QString, kLineCount> captions; // empty: the label keeps its empty caption
    std::array<QString, kLineCount> links;    // empty: the line is no link
    std::array<bool, kLineCount> marked{};    // drawn as a link (blue)
};

// Splits the text at CR LF into at most nine lines; bit i of a mask marks line i as a web or
// mail link ("mailto:" before its text; a line in both masks is mail). Text after the ninth
// line, and mask bits above it, are ignored.
Lines split(const QString &text, std::int32_t webMask, std::int32_t mailMask);

// The URL a link text opens: "mailto:" links as mail, web links as http(s) pages (a bare
// "www.host" gets "http://"). Anything else (a local file, a program) gives an empty URL,
// so a link line can never start a program.
QUrl linkUrl(const QString &link);

// A byte count as whole kilobytes (truncated), grouped the Brazilian way: "1.048.576 KB".
QString kilobytes(qint64 bytes);

} // namespace aboutText
