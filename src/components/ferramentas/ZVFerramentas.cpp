#include "ZVFerramentas.h"

#include "Calculadora.h"

#include <QPointer>

using namespace Qt::StringLiterals;

void ZVFerramentas::Executar(QObject *&, QString comando)
{
    Q_UNUSED(comando) // every command opens the calculator; it is the one tool there is
    static QPointer<Calculadora> aberta;
    if (!aberta)
        aberta = new Calculadora;
    aberta->show();
    aberta->raise();
    aberta->activateWindow();
}
