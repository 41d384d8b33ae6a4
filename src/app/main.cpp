#include "ZVApplication.h"
#include "frmZVPrelo.h"

#include "platform/LibraryMessages.h"

int main(int argc, char *argv[])
{
    // The user sees our messages; Qt's and libraries' notes stay out of the terminal.
    libraryMessages::install();
    ZVApplication app(argc, argv);
    // Preview windows outlive the main window; the program ends with the last window.
    app.setQuitOnLastWindowClosed(true);
    ZVApplication::instalarCaixasDeMensagem();
    ZVApplication::instalarComponentes();
    ZVApplication::instalarTraducoesQt();

    auto *janela = new frmZVPrelo;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->Form_Load();
    return ZVApplication::exec();
}
