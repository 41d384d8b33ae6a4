#pragma once

#include <QString>
#include <QVariant>

namespace engine
{

// A parameter of a report: a value the caller gives before the report is laid out.
class ParameterFieldDefinition final
{
public:
    enum class ValueType { String, Number, Currency, Date, DateTime, Boolean };

    ParameterFieldDefinition(QString name, ValueType type, QString prompt, QVariant defaultValue);

    QString Name() const { return m_name; }
    QString ParameterFieldName() const { return QStringLiteral("{?%1}").arg(m_name); }
    ValueType ValueType_() const { return m_type; }
    QString Prompt() const { return m_prompt; }
    QVariant DefaultValue() const { return m_default; }
    QVariant CurrentValue() const { return m_current; }
    bool HasCurrentValue() const { return m_current.isValid(); }

    // Converts the value to the parameter's type; an invalid QVariant clears the value.
    // Raises InvalidArgument for a value that does not convert.
    void SetCurrentValue(const QVariant &value);
    // The value formulas see: the current value, else the default, else none.
    QVariant value() const { return m_current.isValid() ? m_current : m_default; }

    // Converts `value` to `type`; an invalid QVariant when it does not convert.
    static QVariant convert(const QVariant &value, ValueType type);
    static QString typeName(ValueType type);

private:
    QString m_name;
    ValueType m_type;
    QString m_prompt;
    QVariant m_default;
    QVariant m_current;
};

} // namespace engine
