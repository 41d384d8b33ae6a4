#pragma once

#include "platform/MousePointer.h"

#include <QCursor>
#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>

class LineControl;
class QLabel;
class QPushButton;

// The About window: up to nine text lines, of which some are web or mail links, the
// owner's icon and the machine's physical memory.
class frmSobre final : public QDialog
{
    Q_OBJECT
public:
    // The shared default instance: the first use creates it, unloading clears it.
    static frmSobre &instance();
    static frmSobre *existingInstance();

    // Fills the window with the lines of the text (separated by CR LF) and shows it modally;
    // bit i of a mask marks line i as a web or a mail link.
    void Sobre(const QString &rstrTexto, std::int32_t vlngLinksWeb, std::int32_t vlngLinksMail,
               QWidget &rfrmPrincipal);

    // The target of line i; empty when the line is no link.
    QString linkText(int index) const;
    bool isLinkHot() const { return m_hot; }
    int hotIndex() const { return m_hotIndex; }
    // The window's own pointer: Custom (the hand) while a link is hot.
    platform::MousePointer mousePointer() const { return m_mousePointer; }

    QLabel *imgSobre = nullptr;
    std::array<QLabel *, 9> lblTexto{};
    std::array<LineControl *, 2> linDivisor{};
    std::array<QLabel *, 4> lblMemoria{};
    QPushButton *cmdOK = nullptr;

public slots:
    void cmdOK_Click();
    // Esc and the close box: cmdOK is the cancel button.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    frmSobre();
    void createControls();
    void Form_Load();
    void fitMemoryFigures();
    void Form_Unload();
    void Form_MouseMove(QPoint position);
    void Form_MouseDown();
    void lblTexto_MouseMove(int index);
    void setMousePointer(platform::MousePointer pointer);
    void leaveLink();

    static QPointer<frmSobre> s_instance;

    bool m_loaded = false;
    std::array<QString, 9> m_links;
    bool m_hot = false;
    int m_hotIndex = 0;
    platform::MousePointer m_mousePointer = platform::MousePointer::Default;
    QCursor m_hand;
};
