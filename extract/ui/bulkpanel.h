// The workbench's bulk panel: chooses candidates by size, minimum count and a piece of text,
// shows how many the choice takes, and validates, marks seen or deletes them in one action,
// with one undo of the last such action until the lexicons are saved.
#pragma once

#include <QWidget>

#include "extract/bulkvalidation.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TWorkbench;

class TBulkPanel : public QWidget
{
    Q_OBJECT
public:
    TBulkPanel(TWorkbench &bench, QWidget *parent = nullptr);

    TBulkSelection selection() const;
    void setSelection(const TBulkSelection &selection);
    // The rows of the work list the choice takes now.
    QList<int> chosenRows() const;
    // Runs the action on the chosen candidates; returns their number.
    int apply(TBulkAction action);
    // Takes the last action back; returns the number of groups put back.
    int undo();
    bool canUndo() const { return m_editor.canUndo(); }
    // After a save or a reload: the last action cannot be taken back any more.
    void forgetUndo();
    // The count of chosen candidates and the buttons, after any change of the lists.
    void updateCount();
    QString countText() const;

signals:
    // The lists changed: the page shows them again.
    void listsChanged();
    // "sélectionner": the page selects these rows of the work list.
    void rowsToSelect(const QList<int> &rows);

private:
    TWorkbench &m_bench;
    TBulkEditor m_editor;
    QList<QCheckBox *> m_sizes;
    QSpinBox *m_minOcc = nullptr;
    QLineEdit *m_text = nullptr;
    QLabel *m_count = nullptr;
    QList<QPushButton *> m_actions;
    QPushButton *m_select = nullptr;
    QPushButton *m_undo = nullptr;
    QLabel *m_done = nullptr;
};
