#pragma once

#include <QString>
#include <QStringList>

namespace engine
{

// Tracks the formula fields being evaluated, so a formula that reaches itself through others
// is reported instead of recursing. A FormulaContext keeps one and enters it in formulaValue().
class FormulaCycleGuard final
{
public:
    class Scope final
    {
    public:
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        friend class FormulaCycleGuard;
        explicit Scope(FormulaCycleGuard &guard) : m_guard(guard) {}
        FormulaCycleGuard &m_guard;
    };

    // Raises FormulaEvaluation naming the whole loop ("@A -> @B -> @A") when `name` is already
    // being evaluated.
    [[nodiscard]] Scope enter(const QString &name);

    const QStringList &active() const { return m_active; }

private:
    QStringList m_active;
};

} // namespace engine
