// The preferences page, shown inside the dashboard's third page: the interface language (a
// change restarts the program), the number of entries kept in the history logbooks, and what
// the program knows of the system and of its folders.
#pragma once

#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QTreeWidget;

class TFormPreferences : public QWidget
{
    Q_OBJECT
public:
    explicit TFormPreferences(QWidget *parent = nullptr);

    // Choosing the language in use does nothing; another one is stored and the program
    // starts again in it.
    void chooseLanguage(int flag);
    // Stores the choice's value (0, 1, 10, 20 or 50) as the history length.
    void chooseHistoryLength(int choice);
    // Replaces the restart of the program (tests).
    void setRestarter(std::function<void()> restarter) { m_restart = std::move(restarter); }

    QComboBox *historyChoice() const { return m_history; }
    QTreeWidget *systemTree() const { return m_system; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillSystemTree();

    QButtonGroup *m_languages;
    QComboBox *m_history;
    QTreeWidget *m_system;
    std::function<void()> m_restart;
};

// The stored values of the history choices, in the order they are offered.
const QList<int> &historyLengthValues();
