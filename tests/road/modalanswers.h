// The user's side of the modal windows that come up while a test drives the program: every
// message box is read and answered, file dialogs are given their files, other dialogs are
// filled by the test's own hands. Answers are queued in the order the windows will come.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <utility>
#include <functional>

class QDialog;

class ModalAnswers : public QObject
{
public:
    ModalAnswers();

    // The next message box is answered with `button`; boxes with no queued answer get their
    // default button (or their only one).
    void answerNextBox(QMessageBox::StandardButton button);
    // The next file dialog selects these files (absolute paths) and is accepted.
    void chooseFiles(const QStringList &files);
    // The next dialog that is neither a message box nor a file dialog is handed to `hands`,
    // which fills it and closes it.
    void handleNextDialog(std::function<void(QDialog *)> hands);

    // Texts of the message boxes seen so far, in order ("title: text").
    const QStringList &boxes() const { return m_boxes; }
    QString lastBox() const { return m_boxes.isEmpty() ? QString() : m_boxes.last(); }
    // The boxes seen since the last call.
    QStringList takeBoxes();
    // Dialogs still waiting for the window they answer.
    bool allUsed() const { return m_buttons.empty() && m_files.empty() && m_dialogs.empty(); }
    // Titles of the dialogs that stayed open with nobody to answer them (closed by this).
    const QStringList &unanswered() const { return m_unanswered; }

private:
    void look();
    void answer(QMessageBox *box);
    void later(QObject *target, std::function<void()> action);

    QTimer m_timer;
    QStringList m_boxes;
    qsizetype m_taken = 0;
    std::deque<QMessageBox::StandardButton> m_buttons;
    std::deque<QStringList> m_files;
    std::deque<std::function<void(QDialog *)>> m_dialogs;
    QStringList m_unanswered;
    bool m_busy = false;
    std::pair<QWidget *, int> m_waiting{};
};
