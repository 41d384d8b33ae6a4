#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringView>

#include <optional>

namespace engine
{

// Readers for the texts a database column of a declared type holds, in the forms a Brazilian
// database plausibly has. Blanks around the text are ignored; nullopt when the text is not
// one of the forms. They parse by hand: they run once per value of large tables.

// 12.5, -3, 1e3 (the plain form), 12,50, 1.234,56 (decimal comma, dots between thousands).
// A text with a dot and no comma is the plain form: 1.234 is one point two three four.
std::optional<double> numberFromText(QStringView text);

// 2024-03-15 or 15/03/2024 (15/3/2024), optionally followed by a time of day after a blank
// or a T (2024-03-15 10:30:00, 15/03/2024 10:30), which a date leaves out.
std::optional<QDate> dateFromText(QStringView text);
std::optional<QDateTime> dateTimeFromText(QStringView text);

// A number (0 is false) or true/false, verdadeiro/falso, sim/não.
std::optional<bool> booleanFromText(QStringView text);

} // namespace engine
