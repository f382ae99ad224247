// The stop-word page of the lexicon window: the rows of one list (spaces shown as "¨"), the
// filter box, add, delete, reset and save.
#pragma once

#include <QWidget>

#include "extract/lexiconedit.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class UserMessages;

class TStopWordPage : public QWidget
{
    Q_OBJECT
public:
    TStopWordPage(UserMessages &messages, QWidget *parent = nullptr);

    bool load(const QString &path);
    const TStopWordEditor &editor() const { return m_editor; }

    // The rows shown, as displayed.
    QStringList shownRows() const;
    QString countLabel() const;

    void add();
    void deleteSelected();
    void save();

    QLineEdit *entryBox() const { return m_box; }
    QListWidget *list() const { return m_list; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *saveButton() const { return m_save; }

private:
    void applyFilter();

    UserMessages &m_messages;
    TStopWordEditor m_editor;
    QLineEdit *m_box = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_save = nullptr;
};
