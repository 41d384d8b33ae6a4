#pragma once

#include <QString>

// The arithmetic of a pocket calculator, without a window: keys in, display text out.
// The display uses the Brazilian decimal comma.
class CalculatorLogic final
{
public:
    // Digits "0"-"9", "," (decimal), "+", "-", "*", "/", "=", "%", "±", "C" (clear all),
    // "CE" (clear entry), "⌫" (erase the last digit). Unknown keys are ignored.
    void press(const QString &key);
    QString display() const { return m_display; }
    bool hasError() const { return m_error; }

private:
    void applyPending();
    void setValue(double value);
    double entry() const;

    QString m_display = QStringLiteral("0");
    double m_accumulator = 0;
    QChar m_pending;
    bool m_startNew = true;
    bool m_error = false;
};
