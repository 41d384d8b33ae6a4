// Calendar helpers: month names, month lengths, whole years and year-month numbers.
#include "modDataHora.h"

#include "BrazilianLocale.h"
#include "DateValue.h"
#include "errors/modErros.h"

#include <array>
#include <utility>

namespace modDataHora
{

namespace loc = datetime::BrazilianLocale;
namespace dv = datetime::DateValue;

namespace
{

// The module name given to `modErros::PassOn` together with each routine's name.
const QString kModulo = QStringLiteral("modDataHora");

QString nomeMes(int mes)
{
    static const std::array<QString, 12> nomes = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro"),
    };
    // Outside 1 to 12 the name is empty, so `PegarMes` gives empty text in both forms.
    if (mes < 1 || mes > 12)
        return QString();
    return nomes[static_cast<std::size_t>(mes - 1)];
}

} // namespace

QString PegarMes(std::int16_t mes, bool nomeCompleto)
{
    return modErros::PassOn(kModulo, QStringLiteral("PegarMes()"), [&] {
        const QString nome = nomeMes(mes);
        // The short form is the first three letters, so 3 gives "mar" from "março".
        return nomeCompleto ? nome : nome.left(3);
    });
}

std::int16_t NumeroMes(const QString &nome)
{
    return modErros::PassOn(kModulo, QStringLiteral("NumeroMes()"), [&]() -> std::int16_t {
        static const std::array<QString, 12> chaves = {
            QStringLiteral("JAN"), QStringLiteral("FEV"), QStringLiteral("MAR"),
            QStringLiteral("ABR"), QStringLiteral("MAI"), QStringLiteral("JUN"),
            QStringLiteral("JUL"), QStringLiteral("AGO"), QStringLiteral("SET"),
            QStringLiteral("OUT"), QStringLiteral("NOV"), QStringLiteral("DEZ"),
        };
        // Upper-casing is the same in every locale (no Turkish dotted I here).
        const QString chave = nome.left(3).toUpper();
        // Only the first three letters are compared, so "março", "Marco" and "mar" all give 3.
        for (std::size_t i = 0; i < chaves.size(); ++i) {
            if (chaves[i] == chave)
                return static_cast<std::int16_t>(i + 1);
        }
        // No match, including a name shorter than three letters, gives 0.
        return 0;
    });
}

std::int16_t DaysInMonth(double data)
{
    return modErros::PassOn(kModulo, QStringLiteral("DaysInMonth()"), [&]() -> std::int16_t {
        const QDate dia = dv::toDate(data);
        switch (dia.month()) {
        case 4:
        case 6:
        case 9:
        case 11: return 30;
        case 2: {
            const int ano = dia.year();
            // Gregorian rule: 1900 is not a leap year, 2000 and 2024 are.
            const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
            return bissexto ? 29 : 28;
        }
        default: return 31;
        }
    });
}

std::int16_t NumeroDeAnos(double primeira, double segunda)
{
    return modErros::PassOn(kModulo, QStringLiteral("NumeroDeAnos()"), [&]() -> std::int16_t {
        // Year, month and day compared exactly; a year is complete on the anniversary day.
        const QDate a = dv::toDate(primeira);
        const QDate b = dv::toDate(segunda);
        int anos = b.year() - a.year();
        // Example: from 15/03/2000 to 14/03/2010 gives 10 - 1 = 9, and to 15/03/2010 gives 10.
        // Someone born on 29/02 completes a year in a common year only on 1 March. The count is
        // negative when the second date is earlier.
        if (std::pair(b.month(), b.day()) < std::pair(a.month(), a.day()))
            --anos;
        return static_cast<std::int16_t>(anos);
    });
}

QString GetMonthYear(double data)
{
    return modErros::PassOn(kModulo, QStringLiteral("GetMonthYear()"), [&]() -> QString {
        // 0 is the "no date" value, shown as empty text.
        if (data == 0.0)
            return QString();
        return loc::monthYear(data);
    });
}

double FirstDayOfMonth(double data)
{
    const QDate dia = dv::toDate(data);
    // The time of day is dropped along with the day, keeping only year and month.
    return loc::dateSerial(dia.year(), dia.month(), 1);
}

std::int32_t GetYearMonth(double data)
{
    return loc::yearMonth(data).toInt();
}

std::int32_t GetYearMonthValue(double data)
{
    // Any error raised inside gives 0.
    return modErros::Swallow(
        [&] { return loc::roundToInt32(loc::leadingNumber(loc::yearMonth(data))); }, 0);
}

double YearMonthToDate(std::int32_t anoMes)
{
    return modErros::Swallow(
        [&] {
            const QString s = QString::number(anoMes);
            // Only six-digit numbers are read: 201003 is split into "2010" and "03", giving
            // 01/03/2010. Shorter years, such as 99912, give 0.
            if (s.size() != 6)
                return 0.0;
            const std::int32_t ano = loc::roundToInt32(loc::leadingNumber(QStringView(s).left(4)));
            const std::int32_t mes = loc::roundToInt32(loc::leadingNumber(QStringView(s).right(2)));
            return loc::dateSerial(ano, mes, 1);
        },
        0.0);
}

double DateTimeSerial(std::int16_t ano, std::int16_t mes, std::int16_t dia, std::int16_t hora,
                      std::int16_t minuto, std::int16_t segundo)
{
    return modErros::PassOn(kModulo, QStringLiteral("DateTimeSerial()"), [&] {
        // Added on a straight time line, so that negative hours move back into the day
        // before rather than folding around midnight.
        const QDate data = loc::dateFromParts(ano, mes, dia);
        // Example: hour -1 on 15/03/2010 gives 14/03/2010 at 23:00 through the floor division in
        // `fromDateAndSeconds`.
        return dv::fromDateAndSeconds(data, loc::secondsFromParts(hora, minuto, segundo));
    });
}

} // namespace modDataHora
