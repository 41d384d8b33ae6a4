// Times of day and durations: minute and second counts, decimal hours and their texts.
#include "modDataHora.h"

#include "BrazilianLocale.h"
#include "DateValue.h"
#include "errors/modErros.h"

#include <cstdlib>
#include <limits>

namespace modDataHora
{

namespace loc = datetime::BrazilianLocale;
namespace dv = datetime::DateValue;
using datetime::Currency;

namespace
{

const QString kModulo = QStringLiteral("modDataHora");
// More hour digits than this would only pad with zeros at the cost of memory.
constexpr std::int32_t kMaxDigitosHora = 255;

// Hours with at least the given number of digits, zeros in front.
QString horasComDigitos(std::int64_t horas, std::int32_t digitos)
{
    if (digitos < 0 || digitos > kMaxDigitosHora)
        modErros::RaiseOwn(modErros::InvalidCall);
    return QStringLiteral("%1").arg(horas, digitos, 10, QLatin1Char('0'));
}

QString doisDigitos(std::int64_t valor)
{
    return QStringLiteral("%1").arg(valor, 2, 10, QLatin1Char('0'));
}

std::int32_t paraInt32(std::int64_t valor)
{
    if (valor < std::numeric_limits<std::int32_t>::min() ||
        valor > std::numeric_limits<std::int32_t>::max())
        dv::raiseOverflow();
    return static_cast<std::int32_t>(valor);
}

// |V| x 100 of a typed number, rounded to four places and cut to a whole number, worked
// on the decimal digits themselves so that 0.29 gives 29.
std::int64_t centesimosDigitados(QStringView numero)
{
    QStringView digitos = numero;
    if (digitos.startsWith(u'-') || digitos.startsWith(u'+'))
        digitos = digitos.mid(1);
    const qsizetype ponto = digitos.indexOf(u'.');
    const QStringView inteira = ponto < 0 ? digitos : digitos.left(ponto);
    const QString fracao = ponto < 0 ? QString() : digitos.mid(ponto + 1).toString();

    QString deslocado = inteira.toString() + fracao.left(2).leftJustified(2, QLatin1Char('0'));
    while (deslocado.size() > 1 && deslocado.front() == QLatin1Char('0'))
        deslocado.remove(0, 1);
    // More than twelve digits cannot be an hour count of 32 bits.
    if (deslocado.size() > 12)
        dv::raiseOverflow();
    std::int64_t centesimos = deslocado.toLongLong();

    // Rounding the rest to four places only reaches the next whole number from .9999x.
    const QString resto = fracao.mid(2);
    if (resto.startsWith(QStringLiteral("9999")) && resto.size() > 4 &&
        resto.at(4) >= QLatin1Char('5'))
        ++centesimos;
    return centesimos;
}

} // namespace

std::int32_t GetMinutesOfDay(double data)
{
    const int segundos = dv::secondsOfDay(data);
    return segundos / 3600 * 60 + segundos / 60 % 60;
}

std::int32_t GetSecondsOfDay(double data)
{
    return modErros::Swallow([&] { return static_cast<std::int32_t>(dv::secondsOfDay(data)); },
                             std::int32_t{0});
}

double GetCleanTime(double data)
{
    return modErros::PassOn(kModulo, QStringLiteral("GetCleanTime()"),
                            [&] { return dv::fromSecondsOfDay(dv::secondsOfDay(data)); });
}

QString GetShortTime(double data)
{
    return modErros::Swallow([&]() -> QString {
        if (data == 0.0)
            return QString();
        return loc::shortTime(data);
    });
}

QString MinutesToTime(std::int32_t minutos, std::int32_t digitos, bool mostrarZero)
{
    return modErros::Swallow([&]() -> QString {
        if (minutos == 0 && !mostrarZero)
            return QString();
        // 64 bits, so that the lowest 32-bit count still has an absolute value.
        const std::int64_t total = std::llabs(minutos);
        const std::int64_t horas = total / 60;
        const QString texto =
            horasComDigitos(horas, digitos) + QLatin1Char(':') + doisDigitos(total - horas * 60);
        return minutos < 0 ? QLatin1Char('-') + texto : texto;
    });
}

QString SecondsToTime(std::int32_t segundos, std::int32_t digitos, bool mostrarZero)
{
    return modErros::Swallow([&]() -> QString {
        if (segundos == 0 && !mostrarZero)
            return QString();
        const std::int64_t total = std::llabs(segundos);
        const std::int64_t horas = total / 60 / 60;
        const std::int64_t minutos = total / 60 - horas * 60;
        const QString texto = horasComDigitos(horas, digitos) + QLatin1Char(':') +
                              doisDigitos(minutos) + QLatin1Char(':') +
                              doisDigitos(total - (horas * 3600 + minutos * 60));
        return segundos < 0 ? QLatin1Char('-') + texto : texto;
    });
}

QString HoursToTime(Currency horas, std::int32_t digitos, bool mostrarZero)
{
    return modErros::Swallow([&]() -> QString {
        // Hundredths after rounding to two places, then whole minutes, halves to even
        // both times: 0.125 is 0.12 hours, 7.2 minutes, 7 minutes.
        const std::int64_t centesimos = horas.rounded(2).units() / 100;
        const std::int64_t minutos = datetime::divideRoundHalfEven(centesimos * 60, 100);
        return MinutesToTime(paraInt32(minutos), digitos, mostrarZero);
    });
}

std::int32_t TimeToMinutes(const QString &texto)
{
    return modErros::Swallow(
        [&]() -> std::int32_t {
            const qsizetype p = texto.indexOf(QLatin1Char(':'));
            if (p < 0)
                return 0;
            std::int64_t horas = loc::roundToInt32(loc::leadingNumber(QStringView(texto).left(p)));
            const std::int64_t minutos =
                loc::roundToInt32(loc::leadingNumber(QStringView(texto).mid(p + 1)));
            int sinal = 1;
            if (horas != 0) {
                sinal = horas < 0 ? -1 : 1;
                horas = std::llabs(horas);
            } else if (texto.startsWith(QLatin1Char('-'))) {
                // -0:30 keeps its sign although its hours are 0.
                sinal = -1;
            }
            return paraInt32((horas * 60 + minutos) * sinal);
        },
        std::int32_t{0});
}

Currency TimeToHours(const QString &texto)
{
    return modErros::Swallow([&] {
        // minutes / 60 to two places: its hundredths are minutes x 5 / 3, never a half.
        const std::int64_t centesimos =
            datetime::divideRoundHalfEven(std::int64_t{TimeToMinutes(texto)} * 100, 60);
        return Currency::fromUnits(centesimos * 100);
    });
}

QString ValidateTime(const QString &texto, std::int32_t digitos, bool zero, bool horaDoDia)
{
    return modErros::Swallow([&]() -> QString {
        if (texto.isEmpty() && !zero)
            return QString();
        QString t = texto;
        qsizetype p = t.indexOf(QLatin1Char(':'));
        if (p < 0)
            p = t.indexOf(QLatin1Char(','));
        if (p >= 0)
            t[p] = QLatin1Char('.');
        if (t.startsWith(QLatin1Char('.')))
            t.prepend(QLatin1Char('0'));

        bool invalida = !loc::isNumeric(t);
        bool negativa = false;
        std::int64_t horas = 0;
        std::int64_t minutos = 0;
        if (!invalida) {
            const QStringView numero = loc::leadingNumberText(t);
            negativa = numero.startsWith(u'-');
            const std::int64_t e = centesimosDigitados(numero);
            horas = e / 100;
            minutos = e - horas * 100;
            if (minutos > 59)
                invalida = true;
            if (horaDoDia) {
                if (horas > 24)
                    invalida = true;
                else if (horas == 24)
                    horas = 0;
            }
        }
        if (invalida) {
            if (!zero)
                return QString();
            horas = 0;
            minutos = 0;
        }
        if (!horaDoDia && !zero && horas == 0 && minutos == 0)
            return QString();
        paraInt32(horas);
        // A zero time carries no sign (-0:00 and an entry zeroed for being invalid alike).
        const bool comSinal = negativa && (horas != 0 || minutos != 0);
        return (comSinal ? QStringLiteral("-") : QString()) + horasComDigitos(horas, digitos) +
               QLatin1Char(':') + doisDigitos(minutos);
    });
}

} // namespace modDataHora
