#pragma once

#include "pages/Page.h"

#include <QTreeWidget>

namespace viewer
{

// The outline of a report's groups; choosing an entry asks for its page.
class GroupPane final : public QTreeWidget
{
    Q_OBJECT
public:
    explicit GroupPane(QWidget *parent = nullptr);

    // Entries come in report order; each sits under the last entry one level up.
    void setGroups(const QList<pages::GroupEntry> &groups);

signals:
    void pageRequested(int index);
};

} // namespace viewer
