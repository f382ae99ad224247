/*
 * Builds the report tree with a stretching first column under the translated "Groupe" header, a
 * second "#" column sized to its contents, and rows in alternating colours.
 */
#include "extract/ui/reporttree.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "app/ui/translateform.h"

QTreeWidget *newReportTree(QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("ArbreReport"));
    tree->setColumnCount(2);
    tree->setHeaderLabels({translated(u"Groupe"), QStringLiteral("#")});
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tree->setAlternatingRowColors(true);
    return tree;
}
