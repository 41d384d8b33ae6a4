#pragma once

#include <QIcon>
#include <QPushButton>

// A command button in the picture style: its caption below a 32 x 32 picture, with a
// picture of its own while it is disabled.
class PictureButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);

    void setPictures(const QIcon &enabled, const QIcon &disabled);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_enabled;
    QIcon m_disabled;
};
