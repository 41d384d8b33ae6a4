/*
 * Keeps the names of the formulas being evaluated as a stack. enter() pushes a name and returns a
 * Scope whose destructor pops the last entry, so scopes must end in reverse order of entry.
 * Entering a name that is already on the stack raises an error instead of pushing it.
 */
#include "report/engine/formula/FormulaCycleGuard.h"

#include "report/engine/EngineError.h"

namespace engine
{

FormulaCycleGuard::Scope::~Scope()
{
    m_guard.m_active.removeLast();
}

FormulaCycleGuard::Scope FormulaCycleGuard::enter(const QString &name)
{
    const qsizetype at = m_active.indexOf(name);
    if (at >= 0) {
        // The loop starts at the name's first appearance and is closed by appending the name
        // again. With A and B active, entering A gives A, B, A, reported as "@A -> @B -> @A".
        QStringList loop = m_active.mid(at);
        loop.append(name);
        for (QString &item : loop)
            item.prepend(u'@');
        raise(FormulaEvaluation, QStringLiteral("Referência circular entre fórmulas: %1")
                                     .arg(loop.join(QStringLiteral(" -> "))));
    }
    m_active.append(name);
    return Scope(*this);
}

} // namespace engine
