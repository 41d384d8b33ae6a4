#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QAction;

namespace viewer
{

// The row under the pages where the user types a text to find.
class FindBar final : public QWidget
{
    Q_OBJECT
public:
    FindBar(QAction *findNext, QAction *findPrevious, QWidget *parent = nullptr);

    QString text() const;
    void open(); // shows the bar and selects its text for typing over
    void showNotFound(bool notFound);

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_text;
    QLabel *m_status;
    QAction *m_findNext;
    QAction *m_findPrevious;
};

} // namespace viewer
