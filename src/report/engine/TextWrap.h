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

// Breaks `text` into lines no wider than `width` (as `advance` measures them): at spaces,
// inside a word only when the word alone is wider; line breaks in the text are kept. With
// `maxLines` > 0 only that many lines are returned.
std::vector<WrappedLine> wrapText(const QString &text, double width,
                                  const std::function<double(const QString &)> &advance,
                                  int maxLines = 0);

} // namespace engine
