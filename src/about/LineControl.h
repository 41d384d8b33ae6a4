#pragma once

#include <QPalette>
#include <QWidget>

// A one-pixel horizontal line in a system colour, as a form's line control draws it.
class LineControl final : public QWidget
{
    Q_OBJECT
public:
    // From (x1, y) to (x2, y) in twips, in the parent's client coordinates.
    LineControl(int x1, int x2, int y, QPalette::ColorRole colour, QWidget *parent);

    QPalette::ColorRole colourRole() const { return m_colour; }
    // Makes the line longer than its design by the given pixels, to the right.
    void lengthen(int pixels);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPalette::ColorRole m_colour;
    int m_designWidth;
};
