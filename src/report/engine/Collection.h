#pragma once

#include "EngineError.h"

#include <QString>

#include <memory>
#include <vector>

namespace engine
{

// A collection of engine objects counted from 1, as the classic engine counts.
// `what` names the collection in error texts ("tabelas", "fórmulas", ...).
template <typename T> class Collection final
{
public:
    using Ptr = std::shared_ptr<T>;

    explicit Collection(QString what = QString()) : m_what(std::move(what)) {}

    int Count() const { return static_cast<int>(m_items.size()); }

    Ptr Item(int index) const
    {
        if (index < 1 || index > Count()) {
            raise(
                InvalidIndex,
                QStringLiteral(
                    "Índice %1 inválido: a coleção de %2 tem %3 item(ns), numerados a partir de 1.")
                    .arg(index)
                    .arg(m_what)
                    .arg(Count()));
        }
        return m_items[static_cast<std::size_t>(index - 1)];
    }

    // Names are compared exactly (same letters, same case).
    Ptr GetItemByName(const QString &name) const
    {
        if (Ptr found = find(name))
            return found;
        raise(
            InvalidIndex,
            QStringLiteral("Não existe item com o nome '%1' na coleção de %2.").arg(name, m_what));
    }

    Ptr find(const QString &name) const
    {
        for (const Ptr &item : m_items) {
            if (item->Name() == name)
                return item;
        }
        return nullptr;
    }

    void append(Ptr item) { m_items.push_back(std::move(item)); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    QString m_what;
    std::vector<Ptr> m_items;
};

} // namespace engine
