#pragma once

#include <QString>

namespace engine
{

// A named formula of a report; its text may be replaced before the report is laid out.
class FormulaFieldDefinition final
{
public:
    FormulaFieldDefinition(QString name, QString text)
        : m_name(std::move(name)), m_text(std::move(text))
    {
    }

    QString Name() const { return m_name; }
    // The name as formulas refer to it: {@Name}.
    QString FormulaFieldName() const { return QStringLiteral("{@%1}").arg(m_name); }
    QString Text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    void SetText(const QString &text) { setText(text); }

private:
    QString m_name;
    QString m_text;
};

} // namespace engine
