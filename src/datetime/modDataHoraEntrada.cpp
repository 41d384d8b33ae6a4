// Date entry: typed dates and month-year entries, checked against optional bounds.
#include "modDataHora.h"

#include "BrazilianLocale.h"
#include "errors/modErros.h"

namespace modDataHora
{

namespace loc = datetime::BrazilianLocale;

namespace
{

const QString kModulo = QStringLiteral("modDataHora");
constexpr std::int16_t kTeclaMais = 43;
constexpr std::int16_t kTeclaMenos = 45;

// A month/year text read by its own parts, so that "3/10" is March 2010 and not a day.
// Only a real month and a bare year are taken: read loosely, "31/10" would roll into
// July 2012 and "12/03/2010" would be December 2003.
double monthYearValue(const QString &texto)
{
    if (!loc::isDate(texto))
        return 0.0;
    const qsizetype barra = texto.indexOf(QLatin1Char('/'));
    if (barra < 0)
        return loc::textToDate(texto);
    const QStringView parteAno = QStringView(texto).mid(barra + 1);
    if (parteAno.contains(QLatin1Char('/')))
        return 0.0;
    const std::int32_t mes = loc::roundToInt32(loc::leadingNumber(QStringView(texto).left(barra)));
    const std::int32_t ano = loc::roundToInt32(loc::leadingNumber(parteAno));
    if (mes < 1 || mes > 12)
        return 0.0;
    return loc::dateSerial(ano, mes, 1);
}

// The entry reshaped into a text the is-date test can read, or empty when it has no
// acceptable shape.
QString normalizarEntrada(const QString &texto, bool mesAno)
{
    const qsizetype n = texto.size();
    QString t = texto;
    qsizetype p = t.indexOf(QLatin1Char('/')) + 1;
    if (p == 0) {
        // Only one kind of separator is replaced: in 12/03.2010 the "." stays.
        p = t.indexOf(QLatin1Char('.')) + 1;
        if (p > 0) {
            t.replace(QLatin1Char('.'), QLatin1Char('/'));
        } else {
            p = t.indexOf(QLatin1Char('-')) + 1;
            if (p > 0)
                t.replace(QLatin1Char('-'), QLatin1Char('/'));
        }
    }
    const bool temSeparador = p > 1;
    const QLatin1Char barra('/');
    if (!mesAno) {
        if (temSeparador)
            return t.indexOf(barra, p) >= 0 ? t : QString();
        switch (n) {
        case 4: return t.left(1) + barra + t.mid(1, 1) + barra + t.right(2);
        case 6:
        case 8: return t.left(2) + barra + t.mid(2, 2) + barra + t.mid(4);
        default: return QString();
        }
    }
    if (temSeparador)
        return t;
    return n % 2 == 0 ? t.left(2) + barra + t.mid(2) : t.left(1) + barra + t.mid(1);
}

QString displayForm(double data, bool mesAno)
{
    return mesAno ? loc::monthYear(data) : loc::shortDate(data);
}

} // namespace

QString ValidateDate(const QString &texto, bool mesAno, const QVariant &limiteInferior,
                     const QVariant &limiteSuperior)
{
    return modErros::PassOn(kModulo, QStringLiteral("ValidateDate()"), [&]() -> QString {
        if (texto.isEmpty())
            return QString();
        const QString t = normalizarEntrada(texto, mesAno);
        if (t.isEmpty() || !loc::isDate(t))
            return QString();
        // A month-year entry is bounded by the month's first day, the date it shows; read
        // as a plain date "03/10" would be the 3rd of October.
        const double data = mesAno ? monthYearValue(t) : loc::textToDate(t);
        if (mesAno && data == 0.0)
            return QString();
        if (limiteInferior.isValid() && data < loc::valueToDate(limiteInferior))
            return QString();
        if (limiteSuperior.isValid() && data > loc::valueToDate(limiteSuperior))
            return QString();
        return displayForm(data, mesAno);
    });
}

QString ChangeDate(const QString &texto, std::int16_t &codigoTecla, bool mesAno,
                   const QVariant &limiteInferior, const QVariant &limiteSuperior)
{
    return modErros::PassOn(kModulo, QStringLiteral("ChangeDate()"), [&]() -> QString {
        int passo = 0;
        if (codigoTecla == kTeclaMais)
            passo = 1;
        else if (codigoTecla == kTeclaMenos)
            passo = -1;
        else
            return QString();
        // The field must not receive the "+" or "-" itself.
        codigoTecla = 0;
        if (texto.isEmpty())
            return QString();
        const QString atual = ValidateDate(texto, mesAno, limiteInferior, limiteSuperior);
        if (atual.isEmpty())
            return QString();
        const double data = loc::textToDate(atual);
        const double movida = mesAno ? loc::addMonths(data, passo) : loc::addDays(data, passo);
        if (limiteInferior.isValid() && movida < loc::valueToDate(limiteInferior))
            return QString();
        if (limiteSuperior.isValid() && movida > loc::valueToDate(limiteSuperior))
            return QString();
        return displayForm(movida, mesAno);
    });
}

bool ConfereDatasPeriodo(QString &inicio, QString &fim, bool mesAno, const QVariant &limiteInferior,
                         const QVariant &limiteSuperior)
{
    return modErros::PassOn(kModulo, QStringLiteral("ConfereDatasPeriodo()"), [&]() -> bool {
        if (inicio.isEmpty()) {
            fim.clear();
            return false;
        }
        inicio = ValidateDate(inicio, mesAno, limiteInferior, limiteSuperior);
        if (inicio.isEmpty())
            return false;
        if (fim.isEmpty())
            return true;
        fim = ValidateDate(fim, mesAno, limiteInferior, limiteSuperior);
        if (fim.isEmpty())
            return false;
        if (loc::textToDate(fim) < loc::textToDate(inicio)) {
            fim.clear();
            return false;
        }
        return true;
    });
}

double TextToDate(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return 0.0;
    if (loc::isDate(texto))
        return loc::textToDate(texto);
    const QString valida = ValidateDate(texto, false);
    return valida.isEmpty() ? 0.0 : loc::textToDate(valida);
}

QString DateToText(double data, bool mesAno)
{
    return modErros::Swallow([&]() -> QString {
        if (data == 0.0)
            return QString();
        return displayForm(data, mesAno);
    });
}

double MonthYearToDate(const QString &texto)
{
    return modErros::Swallow([&] { return monthYearValue(texto); }, 0.0);
}

} // namespace modDataHora
