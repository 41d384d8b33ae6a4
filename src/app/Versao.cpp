/*
 * Formats a version as major.minor.revision with zero-padded minor and revision: 2, 5, 7 gives
 * "2.05.0007".
 */
#include "Versao.h"

using namespace Qt::StringLiterals;

namespace versao
{

QString texto(int maior, int menor, int revisao)
{
    return u"%1.%2.%3"_s.arg(maior)
        .arg(menor, 2, 10, QLatin1Char('0'))
        .arg(revisao, 4, 10, QLatin1Char('0'));
}

QString atual()
{
    return texto(kMaior, kMenor, kRevisao);
}

} // namespace versao
