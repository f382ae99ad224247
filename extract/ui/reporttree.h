// The tree that shows a report lexicon: preferential terms at the first level with their number
// of synonyms in the second column, the synonyms below them.
#pragma once

class QTreeWidget;
class QWidget;

QTreeWidget *newReportTree(QWidget *parent);
