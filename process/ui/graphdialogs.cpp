/*
 * Provides small factories shared by the two filter dialogs. Each one returns a widget or table
 * item that is already configured; the widgets are created with the parent they are given.
 */
#include "process/ui/graphdialogs.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "app/ui/translateform.h"

QLabel *boldFigure(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QTableWidget *sortableTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setVisible(false);
    // Each row is the font height plus 6 pixels, so a font 14 pixels high gives rows 20 pixels
    // high.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    // Rows stay in the order given until a header is clicked.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setSortingEnabled(true);
    return table;
}

QTableWidgetItem *numberItem(int value)
{
    auto *item = new QTableWidgetItem;
    // The int is stored in the display role, so comparisons are numeric: 9 sorts before 10, where
    // text comparison would put it after.
    item->setData(Qt::DisplayRole, value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void translateButtons(QDialogButtonBox *buttons)
{
    // Only the Cancel button's text is replaced, and only when the box has one.
    if (QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel))
        cancel->setText(translated(u"Annuler"));
}
