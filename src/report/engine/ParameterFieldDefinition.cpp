/*
 * Holds a report parameter's name, type, prompt, default value and current value, and converts
 * given values to the declared type. SetCurrentValue() clears the value on invalid or null input.
 * Otherwise it runs convert(), and if conversion fails it raises InvalidArgument with a message
 * that names the type through typeName().
 */
#include "ParameterFieldDefinition.h"

#include "EngineError.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace engine
{

ParameterFieldDefinition::ParameterFieldDefinition(QString name, ValueType type, QString prompt,
                                                   QVariant defaultValue)
    : m_name(std::move(name)), m_type(type), m_prompt(std::move(prompt)),
      m_default(std::move(defaultValue))
{
}

void ParameterFieldDefinition::SetCurrentValue(const QVariant &value)
{
    // Null clears the value as well as invalid does, so value() falls back to the default.
    if (!value.isValid() || value.isNull()) {
        m_current = QVariant();
        return;
    }
    const QVariant converted = convert(value, m_type);
    if (!converted.isValid()) {
        raise(InvalidArgument,
              QStringLiteral("O valor '%1' não serve para o parâmetro '%2', que é do tipo %3.")
                  .arg(value.toString(), m_name, typeName(m_type)));
    }
    m_current = converted;
}

QVariant ParameterFieldDefinition::convert(const QVariant &value, ValueType type)
{
    // This locale is used only when the plain C-locale parse fails, so both "1234.5" and "1,5"
    // read as numbers.
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const int id = value.metaType().id();
    const bool isText = id == QMetaType::QString;
    switch (type) {
    case ValueType::String: return value.toString();
    case ValueType::Number:
    case ValueType::Currency: {
        if (isText) {
            bool ok = false;
            double d = value.toString().trimmed().toDouble(&ok);
            if (!ok)
                d = brazil.toDouble(value.toString().trimmed(), &ok);
            return ok ? QVariant(d) : QVariant();
        }
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok && id != QMetaType::QDate && id != QMetaType::QDateTime ? QVariant(d)
                                                                          : QVariant();
    }
    case ValueType::Date:
    case ValueType::DateTime: {
        QDateTime dt;
        // A date becomes midnight of that day: a DateTime parameter gets 00:00, and a Date
        // parameter gets the day back unchanged.
        if (id == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (id == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (isText) {
            const QString text = value.toString().trimmed();
            // Formats are tried from the most to the least specific: ISO date-time, then ISO date,
            // then day/month/year, then day/month/year with the time. The first one that yields a
            // valid value wins.
            dt = QDateTime::fromString(text, Qt::ISODate);
            if (!dt.isValid())
                dt = QDate::fromString(text, Qt::ISODate).startOfDay();
            if (!dt.isValid())
                dt = QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).startOfDay();
            if (!dt.isValid())
                dt = QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        if (!dt.isValid())
            return {};
        // A Date parameter drops the time of day.
        return type == ValueType::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case ValueType::Boolean:
        if (id == QMetaType::Bool)
            return value;
        if (isText) {
            // English and Portuguese words are accepted in any letter case, and "não" is accepted
            // with or without its accent. Any other text fails to convert.
            const QString text = value.toString().trimmed().toLower();
            if (text == u"true" || text == u"verdadeiro" || text == u"sim")
                return true;
            if (text == u"false" || text == u"falso" || text == u"não" || text == u"nao")
                return false;
            return {};
        }
        // Any other value that converts to a number is true when it is non-zero.
        if (value.canConvert<double>())
            return value.toDouble() != 0.0;
        return {};
    }
    return {};
}

// The Portuguese type name that the conversion error shows.
QString ParameterFieldDefinition::typeName(ValueType type)
{
    switch (type) {
    case ValueType::String: return QStringLiteral("texto");
    case ValueType::Number: return QStringLiteral("número");
    case ValueType::Currency: return QStringLiteral("moeda");
    case ValueType::Date: return QStringLiteral("data");
    case ValueType::DateTime: return QStringLiteral("data e hora");
    case ValueType::Boolean: return QStringLiteral("lógico");
    }
    return {};
}

} // namespace engine
