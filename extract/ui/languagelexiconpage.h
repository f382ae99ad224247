// The language lexicon page of the lexicon window: a grid of 20 rows scrolled over the sorted
// entries, the searches by form and by reference form, the add, modify and delete dialogs,
// the three-step integrity report and the save.
#pragma once

#include <QWidget>

#include "extract/lexiconedit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTableWidget;
class UserMessages;

class TLanguageLexiconPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGridRows = 20;

    TLanguageLexiconPage(UserMessages &messages, QWidget *parent = nullptr);

    bool load(const QString &path);
    const TLanguageLexiconEditor &editor() const { return m_editor; }

    // The list position shown on the first grid row; scrolls so that `position` is on screen and
    // selected.
    int firstShown() const;
    void showPosition(int position);
    // The list position of the selected grid row, or -1.
    int selectedPosition() const;

    // Enter in the two search boxes.
    void searchForm(const QString &text);
    void searchReference(const QString &text);
    QString searchResult() const;

    // The context menu's dialogs on the selected row ("ajouter", "modifier", "supprimer").
    void addEntry();
    void modifyEntry();
    void deleteEntry();
    void checkIntegrity();
    void save();

    QTableWidget *grid() const { return m_grid; }
    QScrollBar *scrollBar() const { return m_scroll; }
    QLineEdit *formSearch() const { return m_formSearch; }
    QLineEdit *referenceSearch() const { return m_referenceSearch; }
    QPushButton *saveButton() const { return m_save; }
    QPlainTextEdit *report() const { return m_report; }

signals:
    // The entry count changed ("%d entrées").
    void countChanged(const QString &label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGrid();
    void changed();
    // The dialog of one entry: adding one, or changing or deleting the entry at `position`;
    // false on Cancel.
    enum class DialogUse { Add, Modify, Delete };
    bool runEntryDialog(DialogUse use, int position);

    UserMessages &m_messages;
    TLanguageLexiconEditor m_editor;
    QTableWidget *m_grid = nullptr;
    QScrollBar *m_scroll = nullptr;
    QLineEdit *m_formSearch = nullptr;
    QLineEdit *m_referenceSearch = nullptr;
    QLabel *m_searchResult = nullptr;
    QPushButton *m_save = nullptr;
    QPlainTextEdit *m_report = nullptr;
};
