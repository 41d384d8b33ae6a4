/*
 * Declares the calculator window, which owns a CalculatorLogic and a read-only line edit showing
 * the logic's display after each key.
 */
#pragma once

#include "CalculatorLogic.h"

#include <QWidget>

class QLineEdit;

// The calculator window of the tools component.
class Calculadora final : public QWidget
{
    Q_OBJECT
public:
    explicit Calculadora(QWidget *parent = nullptr);

    QString visor() const;
    void pressionar(const QString &tecla);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CalculatorLogic m_logic;
    QLineEdit *m_display = nullptr;
};
