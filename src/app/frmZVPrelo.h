#pragma once

#include <QMainWindow>

#include <array>

class PictureButton;
class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;

// The start-up window: names one report file and views it.
class frmZVPrelo final : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmZVPrelo(QWidget *parent = nullptr);
    ~frmZVPrelo() override;

    // The Load step: shows the window and views the file the command line names.
    void Form_Load();

    // The About text: seven lines joined by CR LF, no break after the last.
    static QString textoSobre(int major, int minor, int revision);

    QGroupBox *fraPrelo = nullptr;
    QLabel *lblPrelo = nullptr;
    QLineEdit *txtArquivo = nullptr;
    QPushButton *cmdBrowse = nullptr;
    PictureButton *cmdVisualizar = nullptr;
    std::array<QMenu *, 3> mnuMenuBar{};
    std::array<QAction *, 1> mnuArquivo{};
    std::array<QAction *, 1> mnuFerramentas{};
    std::array<QAction *, 1> mnuAjuda{};

public slots:
    void cmdVisualizar_Click();
    void cmdBrowse_Click();
    void mnuArquivo_Click(int index);
    void mnuFerramentas_Click(int index);
    void mnuAjuda_Click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void createMenus();
    void Form_KeyPress(int keyAscii);
    void OLEDragDrop(const QMimeData *data);
    bool dropOn(QObject *target, QEvent *event);
    bool keyBelongsToMenu(QObject *watched) const;
    bool previewKey(QObject *watched, const QKeyEvent *key);
    void txtArquivo_GotFocus();

    QString ReportTitle(const QString &path);
    void ExibirRelMotor(const QString &path);
    void ExibirRelZVFolha(const QString &path);
};
