#pragma once

#include "app/VersaoProjeto.h"

#include <QString>

namespace versao
{

// The version as the program shows it: "1.00.0013" (minor in two digits, revision in four).
QString texto(int maior, int menor, int revisao);

// This build's version, from the project's version.
QString atual();

} // namespace versao
