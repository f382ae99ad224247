// What the two filter dialogs of the graph export share: figures in bold, a table sorted by a
// click on any column header (numbers as numbers), and buttons in the interface language.
#pragma once

#include <QString>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

QLabel *boldFigure(const QString &text, QWidget *parent);
// Read-only, whole rows selected; a click on a header sorts by it, ascending and descending in turn.
QTableWidget *sortableTable(const QStringList &headers, QWidget *parent);
// A cell that sorts as a number.
QTableWidgetItem *numberItem(int value);
void translateButtons(QDialogButtonBox *buttons);
