#pragma once

#include <QApplication>

// The program's application object: the last-resort guard that keeps a failure from
// crossing Qt's event loop, and the wiring of the outside components.
class ZVApplication final : public QApplication
{
    Q_OBJECT
public:
    ZVApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The organisation and application names, set once as the program starts.
    static void definirIdentidade();

    static void instalarComponentes();

    // Message boxes as windows: the platform layer's own MsgBox has none to show.
    static void instalarCaixasDeMensagem();

    // Qt's own texts (file and print dialogs, standard buttons) in Brazilian Portuguese,
    // whatever the user's locale: the whole interface is. False when they are not installed.
    static bool instalarTraducoesQt();
};
