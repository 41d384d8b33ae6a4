#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace engine
{

struct WrappedLine {
    QString text;
    bool endsParagraph = false; // the last line of a paragraph is not justified
};

// Breaks `text` into lines that `fits` takes (no wider than the box): at spaces, inside a
// word only when the word alone does not fit; line breaks in the text are kept. With
// `maxLines` > 0 only that many lines are returned.
std::vector<WrappedLine>
wrapText(const QString &text, const std::function<bool(const QString &)> &fits, int maxLines = 0);

} // namespace engine
