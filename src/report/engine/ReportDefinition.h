#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace engine
{

// Plain values of a report definition.

struct PageSetup {
    QSizeF size{11906, 16838};             // twips, as the page stands (A4 portrait)
    QMarginsF margins{720, 720, 720, 720}; // twips
    bool landscape = false;
};

struct SortField {
    QString field; // formula text, such as {Vendas.Data}
    bool descending = false;
};

struct GroupDefinition {
    QString field; // formula text the records are grouped by, such as {Regioes.Nome}
    bool descending = false;
    bool keepTogether = false;
    bool repeatHeader = false; // repeated at the top of each page the group runs on to
    // A date field grouped by an interval: records fall in the group of the interval's first day.
    enum class Interval { None, Day, Week, Month, Quarter, Year };
    Interval by = Interval::None;
    // Groups ordered by a summary of their records instead of by their value.
    struct Order {
        QString function; // as summary objects name it: Sum, Count, Average, …
        QString field;    // formula text summarised over each group's records
        bool descending = false;
    };
    std::optional<Order> sortBy;
    int top = 0;    // only the first `top` groups are printed; 0 for all
    QString others; // with `top`: the name of one group gathering the rest
};

// Rows of `toTable` are looked up by `fromTable.fromField == toTable.toField`.
struct TableLink {
    QString fromTable;
    QString fromField;
    QString toTable;
    QString toField;
};

} // namespace engine
