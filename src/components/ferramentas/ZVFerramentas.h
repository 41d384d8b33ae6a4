#pragma once

#include <QObject>
#include <QString>

// The tools component: Executar with "MENU_FERRAMENTAS" opens the calculator window and
// returns once it is shown. The object argument is not used and is left as it came.
class ZVFerramentas final
{
public:
    void Executar(QObject *&objeto, QString comando);
};
