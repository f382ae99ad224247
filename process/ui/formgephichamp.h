// The dialog of the cluster-field export: the relative weights of the terms of the related
// field, and the terms to export chosen by a range of relative weights or from a list.
#pragma once

#include <QDialog>
#include <QSet>

#include "process/graphexport.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QTableWidget;

class TFormGephiChamp : public QDialog
{
    Q_OBJECT
public:
    explicit TFormGephiChamp(const FieldRelation &relation, QWidget *parent = nullptr);

    // The pieces chosen as the dialog stands.
    QSet<QString> chosenPieces() const;
    // Whether the dialog can be confirmed: a piece selected in the list, or a range whose
    // maximum is above 0.
    bool canConfirm() const;

    // Controls that the tests reach.
    QRadioButton *rangeButton() const { return m_range; }
    QRadioButton *listButton() const { return m_list; }
    QSlider *minimumSlider() const { return m_minimum; }
    QSlider *maximumSlider() const { return m_maximum; }
    QListWidget *pieceList() const { return m_pieces; }
    QTableWidget *weightTable() const { return m_table; }
    QPushButton *okButton() const { return m_ok; }
    // "f rel max", "f rel moy", "f rel min" and the number of pieces, as shown.
    QString figure(int index) const;

    // Fills the list with the pieces in the table's order, all selected.
    void copyTableToList();

private:
    void updateChoice();

    const FieldRelation &m_relation;
    QRadioButton *m_range = nullptr;
    QRadioButton *m_list = nullptr;
    QSlider *m_minimum = nullptr;
    QSlider *m_maximum = nullptr;
    QLabel *m_minimumValue = nullptr;
    QLabel *m_maximumValue = nullptr;
    QListWidget *m_pieces = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_ok = nullptr;
    QLabel *m_figures[4] = {};
};
