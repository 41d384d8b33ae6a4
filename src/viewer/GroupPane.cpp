/*
 * A one-column tree of report groups, each item holding its 0-based page index under kPageRole;
 * clicking an item or pressing Enter on it emits pageRequested with that index.
 */
#include "GroupPane.h"

#include <QHeaderView>

namespace viewer
{

namespace
{
constexpr int kPageRole = Qt::UserRole;
}

GroupPane::GroupPane(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("groupPane"));
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Grupos")});
    header()->setVisible(false);
    setToolTip(QStringLiteral("Grupos do relatório: clique para ir à página do grupo"));
    setAccessibleName(QStringLiteral("Grupos"));
    setUniformRowHeights(true);
    const auto request = [this](QTreeWidgetItem *item) {
        if (item)
            emit pageRequested(item->data(0, kPageRole).toInt());
    };
    connect(this, &QTreeWidget::itemClicked, this, request);
    connect(this, &QTreeWidget::itemActivated, this, request); // Enter from the keyboard
}

void GroupPane::setGroups(const QList<pages::GroupEntry> &groups)
{
    clear();
    QList<QTreeWidgetItem *> parents; // the last entry seen at each level
    for (const pages::GroupEntry &group : groups) {
        // A negative level counts as the top level.
        const int level = std::max(0, group.level);
        // Keeps only the ancestors above this level. For example, levels 0,1,1,0 put both level-1
        // entries under the first entry and the last at the top. A jump from level 0 to 3 nests
        // just one deeper, since the list cannot grow here.
        parents.resize(std::min<qsizetype>(parents.size(), level));
        auto *item =
            parents.isEmpty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.last());
        item->setText(0, group.title);
        item->setToolTip(
            0, QStringLiteral("%1 (página %2)").arg(group.title).arg(group.pageIndex + 1));
        item->setData(0, kPageRole, group.pageIndex);
        parents.append(item);
    }
    expandToDepth(0);
}

} // namespace viewer
