#pragma once

#include "Zoom.h"

#include <QToolBar>

class QComboBox;
class QLineEdit;

namespace viewer
{

struct ViewerActions;

// The viewer's toolbar: page buttons, the page box ("1 de 20") and the zoom box. Every
// button has a shortcut and a name for screen readers; both boxes take the keyboard
// with Tab (the page box also with Ctrl+G).
class ViewerToolBar final : public QToolBar
{
    Q_OBJECT
public:
    ViewerToolBar(const ViewerActions &actions, QWidget *parent = nullptr);

    // `more`: the source is still laying pages out, so the count may grow.
    void showPage(int index, int count, bool more = false);
    void showZoom(ZoomMode mode, double factor);
    // Puts the keyboard in the page box, its text selected for typing over.
    void editPage();

    // The page number typed in the box, from 1, or 0 when the text holds none.
    static int typedPageNumber(const QString &text);

signals:
    void pageRequested(int index);
    void zoomRequested(ZoomMode mode, double factor);

private:
    void takeTypedPage();
    void takeZoomText(const QString &text);

    QLineEdit *m_pageBox;
    QComboBox *m_zoomBox;
    int m_index = 0;
    int m_count = 0;
    bool m_more = false;
};

} // namespace viewer
