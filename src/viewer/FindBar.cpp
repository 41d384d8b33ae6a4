/*
 * A find row that starts hidden and holds a text field, previous and next buttons driven by the
 * actions passed in, a status label and a close button. It does no searching itself: the owner
 * reads text() when the actions fire and calls showNotFound with the outcome. Enter and
 * Shift+Enter in the bar fire the next and previous actions. Escape and the close button both hide
 * the bar and emit closed(). Any edit to the text clears the not-found message.
 */
#include "FindBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace viewer
{

FindBar::FindBar(QAction *findNext, QAction *findPrevious, QWidget *parent)
    : QWidget(parent), m_text(new QLineEdit(this)), m_status(new QLabel(this)),
      m_findNext(findNext), m_findPrevious(findPrevious)
{
    setObjectName(QStringLiteral("findBar"));
    auto *label = new QLabel(QStringLiteral("&Localizar:"), this);
    // Lets the & mnemonic in the label move focus to the text field.
    label->setBuddy(m_text);
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setAccessibleName(QStringLiteral("Texto a localizar"));
    m_text->setClearButtonEnabled(true);
    m_text->setToolTip(
        QStringLiteral("Texto a localizar, sem diferença de maiúsculas nem de acentos (Enter: "
                       "próxima ocorrência; Shift+Enter: anterior)"));
    m_status->setObjectName(QStringLiteral("findStatus"));

    auto *previous = new QToolButton(this);
    // The buttons take their text, icon and enabled state from the actions, so disabling an action
    // disables its button.
    previous->setDefaultAction(findPrevious);
    auto *next = new QToolButton(this);
    next->setDefaultAction(findNext);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("findClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Fechar a localização (Esc)"));
    close->setAccessibleName(QStringLiteral("Fechar a localização"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    // A changed text has not been searched yet, so an old not-found message would be wrong.
    connect(m_text, &QLineEdit::textChanged, this, [this] { showNotFound(false); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(label);
    row->addWidget(m_text, 1);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(m_status);
    row->addStretch();
    row->addWidget(close);
    hide();
}

QString FindBar::text() const
{
    return m_text->text();
}

void FindBar::open()
{
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    // Selected so that typing replaces the previous search.
    m_text->selectAll();
}

void FindBar::showNotFound(bool notFound)
{
    m_status->setText(notFound ? QStringLiteral("Texto não encontrado.") : QString());
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (event->modifiers() & Qt::ShiftModifier ? m_findPrevious : m_findNext)->trigger();
        return;
    case Qt::Key_Escape:
        hide();
        emit closed();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace viewer
