#include "ZVApplication.h"
#include "frmZVPrelo.h"

int main(int argc, char *argv[])
{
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
