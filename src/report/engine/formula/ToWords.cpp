// ToWords: an amount in reais written out as on a cheque or a receipt.
#include "report/engine/formula/Arguments.h"
#include "report/engine/formula/Functions.h"

namespace engine::formula_detail
{

namespace
{

constexpr const char16_t *kUnits[] = {
    u"zero",     u"um",     u"dois",      u"três",      u"quatro",  u"cinco",   u"seis",
    u"sete",     u"oito",   u"nove",      u"dez",       u"onze",    u"doze",    u"treze",
    u"quatorze", u"quinze", u"dezesseis", u"dezessete", u"dezoito", u"dezenove"};
constexpr const char16_t *kTens[] = {u"",          u"",         u"vinte",   u"trinta",  u"quarenta",
                                     u"cinquenta", u"sessenta", u"setenta", u"oitenta", u"noventa"};
constexpr const char16_t *kHundreds[] = {
    u"",           u"cento",      u"duzentos",   u"trezentos",  u"quatrocentos",
    u"quinhentos", u"seiscentos", u"setecentos", u"oitocentos", u"novecentos"};

struct Scale {
    qint64 size;
    const char16_t *one;
    const char16_t *many;
};

constexpr Scale kScales[] = {{1'000'000'000'000, u"trilhão", u"trilhões"},
                             {1'000'000'000, u"bilhão", u"bilhões"},
                             {1'000'000, u"milhão", u"milhões"},
                             {1'000, u"mil", u"mil"},
                             {1, nullptr, nullptr}};

// Amounts from this on would need names no cheque carries, and doubles no longer hold their
// centavos exactly.
constexpr double kLimit = 1e15;

QString word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// 1 to 999, with "e" between hundreds, tens and units: "cento e vinte e três".
QString hundreds(int number)
{
    QStringList parts;
    const int hundred = number / 100;
    const int rest = number % 100;
    if (hundred)
        parts << (number == 100 ? QStringLiteral("cem") : word(kHundreds[hundred]));
    if (rest >= 20) {
        parts << word(kTens[rest / 10]);
        if (rest % 10)
            parts << word(kUnits[rest % 10]);
    } else if (rest > 0) {
        parts << word(kUnits[rest]);
    }
    return parts.join(QStringLiteral(" e "));
}

// A whole number in words. Groups of three digits follow one another without a joint, except
// that "e" comes before the last group when it is below a hundred or whole hundreds ("mil e
// cem", "dois milhões e quinhentos mil", but "mil duzentos e trinta e quatro"). A thousand is
// "mil", never "um mil".
QString whole(qint64 number)
{
    if (number == 0)
        return word(kUnits[0]);
    QString text;
    for (const Scale &scale : kScales) {
        const int group = int(number / scale.size % 1000);
        if (group == 0)
            continue;
        QString piece = scale.size == 1000 && group == 1 ? QString() : hundreds(group);
        if (scale.one) {
            if (!piece.isEmpty())
                piece += u' ';
            piece += word(group == 1 ? scale.one : scale.many);
        }
        if (!text.isEmpty()) {
            const bool last = number % scale.size == 0;
            text += last && (group < 100 || group % 100 == 0) ? QStringLiteral(" e ")
                                                              : QStringLiteral(" ");
        }
        text += piece;
    }
    return text;
}

} // namespace

// Rounded to centavos: "mil duzentos e trinta e quatro reais e cinquenta e seis centavos",
// "um milhão de reais", "um centavo", "zero reais", "menos dez reais".
Value toWords(const Arguments &args)
{
    const double value = args.number(0);
    if (!(std::abs(value) < kLimit))
        args.fail(QStringLiteral("o valor deve ficar abaixo de mil trilhões"));
    const double amount = std::abs(value);
    qint64 reais = 0;
    qint64 centavos = 0;
    if (amount < 1e9) {
        // As Round(x, 2) does, so 1.005 written in a formula is one real and one centavo.
        const qint64 total = std::llround(roundHalfAwayFromZero(amount, 2) * 100);
        reais = total / 100;
        centavos = total % 100;
    } else {
        // Round's allowance for binary fractions grows with the amount and would reach whole
        // centavos: the centavos of large amounts come from the fraction alone.
        const double whole = std::trunc(amount);
        reais = qint64(whole);
        centavos = std::llround((amount - whole) * 100);
        if (centavos == 100) {
            ++reais;
            centavos = 0;
        }
    }

    QString text;
    if (reais > 0 || centavos == 0) {
        text = whole(reais);
        if (reais == 1)
            text += QStringLiteral(" real");
        else if (reais >= 1'000'000 && reais % 1'000'000 == 0)
            text += QStringLiteral(" de reais"); // "um milhão de reais", "dois bilhões de reais"
        else
            text += QStringLiteral(" reais");
    }
    if (centavos > 0) {
        if (!text.isEmpty())
            text += QStringLiteral(" e ");
        text += whole(centavos) +
                (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    if (value < 0 && (reais > 0 || centavos > 0))
        text.prepend(QStringLiteral("menos "));
    return text;
}

} // namespace engine::formula_detail
