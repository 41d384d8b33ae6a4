/*
 * Handles calculator keys. press routes each key: digits build the display text, and operators
 * call applyPending to fold the entry into the accumulator under the previous operator. Text and
 * doubles convert through the Brazilian locale, and setValue turns non-finite results into the
 * error state.
 */
#include "CalculatorLogic.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace
{
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
} // namespace

double CalculatorLogic::entry() const
{
    return brazil().toDouble(m_display);
}

void CalculatorLogic::setValue(double value)
{
    if (!std::isfinite(value)) {
        m_display = u"Erro"_s;
        m_error = true;
        return;
    }
    // Group separators are stripped so the display parses back as it is typed, e.g. 1234.5 shows
    // as 1234,5.
    QString text = brazil().toString(value, 'g', 15);
    text.remove(brazil().groupSeparator());
    m_display = text;
}

void CalculatorLogic::applyPending()
{
    const double right = entry();
    double result = right;
    if (m_pending == u'+')
        result = m_accumulator + right;
    else if (m_pending == u'-')
        result = m_accumulator - right;
    else if (m_pending == u'*')
        result = m_accumulator * right;
    else if (m_pending == u'/')
        result = right == 0 ? std::nan("") : m_accumulator / right;
    // Division by zero yields NaN, which setValue shows as Erro; the accumulator then resets to 0.
    setValue(result);
    m_accumulator = m_error ? 0 : result;
}

void CalculatorLogic::press(const QString &key)
{
    // Any key but CE after an error resets first; only C stops there.
    if (key == u"C"_s || (m_error && key != u"CE"_s)) {
        *this = CalculatorLogic();
        if (key == u"C"_s)
            return;
    }
    if (key.size() == 1 && key[0].isDigit()) {
        if (m_startNew || m_display == u"0"_s)
            m_display.clear();
        if (m_display.size() < 15)
            m_display += key;
        m_startNew = false;
    } else if (key == u","_s) {
        if (m_startNew) {
            m_display = u"0"_s;
            m_startNew = false;
        }
        if (!m_display.contains(u','))
            m_display += u',';
    } else if (key == u"+"_s || key == u"-"_s || key == u"*"_s || key == u"/"_s) {
        // A second operator in a row replaces the pending one: "2 + * 3 =" gives 6.
        if (!m_startNew || m_pending.isNull())
            applyPending();
        m_pending = key[0];
        m_startNew = true;
    } else if (key == u"="_s) {
        applyPending();
        m_pending = QChar();
        m_startNew = true;
    } else if (key == u"%"_s) {
        // With an operator pending, the percent is taken of the accumulator: "200 + 10 % =" shows
        // 20, then 220.
        setValue(m_pending.isNull() ? entry() / 100 : m_accumulator * entry() / 100);
        m_startNew = true;
    } else if (key == u"±"_s) {
        setValue(-entry());
    } else if (key == u"CE"_s) {
        m_display = u"0"_s;
        m_error = false;
        m_startNew = true;
    } else if (key == u"⌫"_s && !m_startNew) {
        m_display.chop(1);
        if (m_display.isEmpty() || m_display == u"-"_s)
            m_display = u"0"_s;
    }
}
