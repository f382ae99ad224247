#include "tests/road/modalanswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

ModalAnswers::ModalAnswers()
{
    // Modal windows run their own event loop; a timer still fires inside it.
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::look);
    m_timer.start();
}

void ModalAnswers::answerNextBox(QMessageBox::StandardButton button)
{
    m_buttons.push_back(button);
}

void ModalAnswers::chooseFiles(const QStringList &files)
{
    m_files.push_back(files);
}

void ModalAnswers::handleNextDialog(std::function<void(QDialog *)> hands)
{
    m_dialogs.push_back(std::move(hands));
}

QStringList ModalAnswers::takeBoxes()
{
    const QStringList recent = m_boxes.mid(m_taken);
    m_taken = m_boxes.size();
    return recent;
}

// What a hand does may open the next modal window, whose event loop must not run inside this
// timer's slot (a timer does not fire again while its slot runs): hands act once the slot returns.
void ModalAnswers::later(QObject *target, std::function<void()> action)
{
    m_busy = true;
    QMetaObject::invokeMethod(target, [this, action] {
        m_busy = false;
        action();
    }, Qt::QueuedConnection);
}

void ModalAnswers::look()
{
    // Only the modal window on top can take the user's input.
    QWidget *top = QApplication::activeModalWidget();
    if (m_busy || !top || !top->isVisible())
        return;
    if (auto *box = qobject_cast<QMessageBox *>(top)) {
        answer(box);
        return;
    }
    auto *dialog = qobject_cast<QDialog *>(top);
    if (auto *files = qobject_cast<QFileDialog *>(top); files && !m_files.empty()) {
        const QStringList chosen = m_files.front();
        m_files.pop_front();
        files->setDirectory(QFileInfo(chosen.first()).absolutePath());
        QStringList names;
        for (const QString &file : chosen)
            names << u'"' + QFileInfo(file).fileName() + u'"';
        files->selectFile(chosen.size() == 1 ? QFileInfo(chosen.first()).fileName() : names.join(u' '));
        // Enter on the file name field, as the user confirms the choice.
        later(files, [files] { QMetaObject::invokeMethod(files, "accept"); });
        return;
    }
    if (dialog && !qobject_cast<QFileDialog *>(top) && !m_dialogs.empty()) {
        const auto hands = std::move(m_dialogs.front());
        m_dialogs.pop_front();
        later(dialog, [hands, dialog] { hands(dialog); });
        m_waiting = {};
        return;
    }
    // A window the test did not expect, or one its hands left open: closed after a while
    // so that the test fails instead of hanging.
    if (m_waiting.first != top) {
        m_waiting = {top, 0};
    } else if (++m_waiting.second > 250) {
        m_unanswered << top->windowTitle();
        m_waiting = {};
        top->close();
    }
}

void ModalAnswers::answer(QMessageBox *box)
{
    m_boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
    QAbstractButton *button = nullptr;
    if (!m_buttons.empty()) {
        button = box->button(m_buttons.front());
        m_buttons.pop_front();
    }
    if (!button)
        button = box->defaultButton();
    if (!button && !box->buttons().isEmpty())
        button = box->buttons().first();
    if (button)
        later(box, [button] { button->click(); });
    else
        later(box, [box] { box->close(); });
}
