/*
 * Builds a table's description and sets where its rows come from. SetDataSource takes a RowSet
 * pointer as it is, or builds a RowSet from a list of column-to-value maps, and raises
 * InvalidArgument for a null pointer, a list item that is not a map, or any other kind of value.
 */
#include "DatabaseTable.h"

#include "EngineError.h"

namespace engine
{

DatabaseTable::DatabaseTable(QString name, int type, QString location, QString source,
                             QString query)
    : m_name(std::move(name)), m_type(type), m_location(std::move(location)),
      m_source(std::move(source)), m_query(std::move(query))
{
}

void DatabaseTable::SetDataSource(std::shared_ptr<RowSet> rows, short tag)
{
    Q_UNUSED(tag)
    if (!rows)
        raise(InvalidArgument,
              QStringLiteral("A fonte de dados da tabela '%1' está vazia.").arg(m_name));
    m_rows = std::move(rows);
}

void DatabaseTable::SetDataSource(const QVariant &data, short tag)
{
    // Only a QVariant whose type is exactly shared_ptr<RowSet> takes this path; other types that
    // merely convert fall through.
    if (data.canConvert<std::shared_ptr<RowSet>>() &&
        data.metaType() == QMetaType::fromType<std::shared_ptr<RowSet>>()) {
        SetDataSource(data.value<std::shared_ptr<RowSet>>(), tag);
        return;
    }
    if (data.metaType().id() == QMetaType::QVariantList) {
        const QVariantList list = data.toList();
        auto rows = std::make_shared<RowSet>();
        QStringList names;
        for (const QVariant &row : list) {
            if (row.metaType().id() != QMetaType::QVariantMap) {
                raise(InvalidArgument,
                      QStringLiteral("A fonte de dados da tabela '%1' deve ser uma lista de "
                                     "linhas, cada uma um mapa de coluna para valor.")
                          .arg(m_name));
            }
            const QVariantMap map = row.toMap();
            // The first row fixes the columns: names in sorted QVariantMap key order, types from
            // that row's values. Later rows are read by these names, so a key they lack gives an
            // invalid QVariant and extra keys are dropped.
            if (names.isEmpty()) {
                names = map.keys();
                for (const QString &name : names)
                    rows->addColumn(name, RowSet::typeCodeFor(map.value(name).metaType().id()));
            }
            QVariantList values;
            for (const QString &name : names)
                values.append(map.value(name));
            rows->addRow(values);
        }
        SetDataSource(rows, tag);
        return;
    }
    raise(InvalidArgument,
          QStringLiteral("A tabela '%1' não aceita uma fonte de dados do tipo '%2'.")
              .arg(m_name, QString::fromLatin1(data.typeName() ? data.typeName() : "vazio")));
}

} // namespace engine
