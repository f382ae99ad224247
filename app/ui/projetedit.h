// The project dialog, for a new project and for editing one: name, corpus language, root
// folder, comment and notes, and whether to overwrite the project's language lexicons.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "app/projet.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class UserMessages;

class TFormProjetEdit : public QDialog
{
    Q_OBJECT
public:
    // `existing` edits that project; none creates one. Messages go to `messages` (message
    // boxes when none is given).
    explicit TFormProjetEdit(const std::optional<TProjet> &existing, QWidget *parent = nullptr,
                             UserMessages *messages = nullptr);
    ~TFormProjetEdit() override;

    // Runs the dialog; the saved project after OK, none after Cancel.
    static std::optional<TProjet> createProject(QWidget *parent);
    static std::optional<TProjet> editProject(const TProjet &project, QWidget *parent);

    const std::optional<TProjet> &savedProject() const { return m_saved; }

    // The fields, for callers that fill them (and for tests).
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *folderEdit() const { return m_folder; }
    QLineEdit *commentEdit() const { return m_comment; }
    QPlainTextEdit *notesEdit() const { return m_notes; }
    QRadioButton *frenchChoice() const { return m_french; }
    QRadioButton *englishChoice() const { return m_english; }
    QCheckBox *overwriteLexicons() const { return m_overwrite; }

public slots:
    // OK: refused (the dialog stays open) unless the fields are complete and, for a new
    // project, the name is free; otherwise saves and closes.
    void accept() override;

private:
    void chooseFolder();
    // The folder field's text, trimmed, "~" standing for the home folder.
    QString typedFolder() const;
    // A folder is taken when it exists or the user has it created; false after telling why not.
    bool acceptFolder(const QString &folder);
    QString chosenLanguage() const;

    std::optional<TProjet> m_existing;
    std::optional<TProjet> m_saved;
    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    QLineEdit *m_name;
    QLineEdit *m_folder;
    QLineEdit *m_comment;
    QPlainTextEdit *m_notes;
    QRadioButton *m_french;
    QRadioButton *m_english;
    QCheckBox *m_overwrite;
};

// UserMessages shown in message boxes over `parent`.
std::unique_ptr<UserMessages> messageBoxMessages(QWidget *parent);
