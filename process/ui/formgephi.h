// The filter dialog of the pair export: the figures of the pairs, the list of all pairs sorted
// by any column, and one of three filters (the first N pairs, a range of link values, a list
// of ticked terms).
#pragma once

#include <QDialog>
#include <vector>

#include "process/graphexport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTableWidget;

class TFormGephi : public QDialog
{
    Q_OBJECT
public:
    explicit TFormGephi(const std::vector<GraphPair> &pairs, QWidget *parent = nullptr);

    // The filter as the dialog stands, and the pairs it keeps.
    PairFilter filter() const;
    std::vector<GraphPair> keptPairs() const { return filterPairs(m_pairs, filter()); }

    // Controls that the tests reach.
    QRadioButton *filterButton(PairFilter::Kind kind) const { return m_filters[int(kind)]; }
    QLineEdit *maxPairsEdit() const { return m_maxPairs; }
    QComboBox *minimumList() const { return m_minimum; }
    QComboBox *maximumList() const { return m_maximum; }
    QListWidget *termList() const { return m_terms; }
    QTableWidget *pairTable() const { return m_table; }
    // "Nombre de paires", maximum, minimum and median link, as shown.
    QString figure(int index) const;

private:
    void rangeChosen(bool maximumMoved);

    std::vector<GraphPair> m_pairs;
    QRadioButton *m_filters[3] = {};
    QLineEdit *m_maxPairs = nullptr;
    QComboBox *m_minimum = nullptr;
    QComboBox *m_maximum = nullptr;
    QListWidget *m_terms = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_figures[4] = {};
};
