/*
 * Builds the calculator window: a read-only display above a grid of buttons. Every button click
 * and every recognised key is routed to pressionar, which hands the key to CalculatorLogic and
 * copies its display text back into the line edit.
 */
#include "Calculadora.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Qt::Window makes this a top-level window even when given a parent, and WA_DeleteOnClose frees it
// when closed.
Calculadora::Calculadora(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(u"Calculadora"_s);
    setWindowTitle(u"Calculadora"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *grid = new QGridLayout(this);
    m_display = new QLineEdit(u"0"_s, this);
    m_display->setObjectName(u"visor"_s);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    // Neither the display nor any button takes focus, so typed keys reach the window's
    // keyPressEvent.
    m_display->setFocusPolicy(Qt::NoFocus);
    QFont big = m_display->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_display->setFont(big);
    grid->addWidget(m_display, 0, 0, 1, 4);

    // Four keys per row from grid row 1, so index 5 ("8") lands at row 2, column 1.
    const QStringList keys{u"C"_s, u"CE"_s, u"⌫"_s, u"/"_s, u"7"_s, u"8"_s, u"9"_s,
                           u"*"_s, u"4"_s,  u"5"_s, u"6"_s, u"-"_s, u"1"_s, u"2"_s,
                           u"3"_s, u"+"_s,  u"±"_s, u"0"_s, u","_s, u"="_s};
    for (int i = 0; i < keys.size(); ++i) {
        auto *button = new QPushButton(keys[i], this);
        button->setObjectName(u"tecla_"_s + keys[i]);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(48, 36);
        connect(button, &QPushButton::clicked, this, [this, key = keys[i]] { pressionar(key); });
        grid->addWidget(button, 1 + i / 4, i % 4);
    }
}

QString Calculadora::visor() const
{
    return m_display->text();
}

void Calculadora::pressionar(const QString &tecla)
{
    m_logic.press(tecla);
    m_display->setText(m_logic.display());
}

void Calculadora::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: pressionar(u"="_s); return;
    case Qt::Key_Escape: pressionar(u"C"_s); return;
    case Qt::Key_Backspace: pressionar(u"⌫"_s); return;
    case Qt::Key_Delete: pressionar(u"CE"_s); return;
    // The period and the comma both enter the Brazilian decimal comma.
    case Qt::Key_Period:
    case Qt::Key_Comma: pressionar(u","_s); return;
    default: break;
    }
    const QString text = event->text();
    // The empty text is excluded first, since every string contains the empty string.
    if (!text.isEmpty() && u"0123456789+-*/=%"_s.contains(text)) {
        pressionar(text);
        return;
    }
    QWidget::keyPressEvent(event);
}
