/*
 * Holds a report's tables in one Collection of DatabaseTable; Tables() hands it out, mutable or
 * read-only by the Database's constness.
 */
#pragma once

#include "Collection.h"
#include "DatabaseTable.h"

namespace engine
{

// The tables a report reads.
class Database final
{
public:
    Database() : m_tables(QStringLiteral("tabelas")) {}

    Collection<DatabaseTable> &Tables() { return m_tables; }
    const Collection<DatabaseTable> &Tables() const { return m_tables; }

private:
    Collection<DatabaseTable> m_tables;
};

} // namespace engine
