/*
 * Edits one stop-word list held by a TStopWordEditor through a filter box, a wrapping list of rows
 * and add, delete and save buttons. Every change of the box's text upper-cases the letters a-z and
 * then rebuilds the list from the editor's filter, which also decides whether Add is enabled. Each
 * shown item carries its editor row index, so a delete acts on the right editor row whatever the
 * filter hides. load resets the box and the list and disables save; a change through add or
 * deleteSelected enables it, and a successful save disables it again. Errors and the save report
 * go to the UserMessages passed in, which is held by reference.
 */
#include "extract/ui/stopwordpage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/ui/translateform.h"
#include "extract/normalise.h"

namespace {

// Item data role that holds each shown row's index in the editor, so a filtered list still maps
// back to the editor rows that deleteSelected removes.
constexpr int kEngineRowRole = Qt::UserRole;

} // namespace

TStopWordPage::TStopWordPage(UserMessages &messages, QWidget *parent) : QWidget(parent), m_messages(messages)
{
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("EntreeMotVide"));
    m_box->setPlaceholderText(translated(u"filtrer ou saisir un mot"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListeMotsVides"));
    // Short rows: in columns across the page rather than one long column.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSpacing(2);
    m_count = new QLabel(this);
    // Makes a page-owned button with a style icon, a translated caption and an object name, by
    // which findChild can reach it.
    const auto button = [this](const char16_t *caption, QStyle::StandardPixmap icon, const char *name) {
        auto *b = new QPushButton(style()->standardIcon(icon), translated(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto *reset = button(u"reset", QStyle::SP_DialogResetButton, "ButtonReset");
    reset->setToolTip(translated(u"vider la zone de saisie et montrer toute la liste"));
    m_add = button(u"ajouter", QStyle::SP_FileDialogNewFolder, "ButtonAjouter");
    m_delete = button(u"supprimer", QStyle::SP_TrashIcon, "ButtonSupprimer");
    m_save = button(u"sauver", QStyle::SP_DialogSaveButton, "ButtonSauver");
    // These start disabled; applyFilter, the selection signal and the editing methods enable them
    // as the state allows.
    m_add->setEnabled(false);
    m_delete->setEnabled(false);
    m_save->setEnabled(false);

    // Letters a-z are upper-cased as they are typed; every change filters the rows.
    connect(m_box, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString upper = upperAsciiLetters(text);
        // setText emits textChanged again, and that second call sees text already upper-cased and
        // runs the filter, so returning here filters only once; the cursor is restored because
        // setText moves it to the end.
        if (upper != text) {
            const int cursor = m_box->cursorPosition();
            m_box->setText(upper);
            m_box->setCursorPosition(cursor);
            return;
        }
        applyFilter();
    });
    // Return adds only under the same condition that enables the add button.
    connect(m_box, &QLineEdit::returnPressed, this, [this] {
        if (m_add->isEnabled())
            add();
    });
    // Clearing the box goes through textChanged, which refilters and so shows the whole list
    // again.
    connect(reset, &QPushButton::clicked, m_box, &QLineEdit::clear);
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_delete->setEnabled(!m_list->selectedItems().isEmpty()); });

    auto *entry = new QHBoxLayout;
    entry->addWidget(m_box, 1);
    entry->addWidget(reset);
    entry->addWidget(m_add);
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_count);
    actions->addStretch();
    actions->addWidget(m_delete);
    actions->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(m_list, 1);
    layout->addLayout(actions);
}

bool TStopWordPage::load(const QString &path)
{
    // The box is cleared and the list refiltered whether or not the read succeeded; applyFilter is
    // called directly because clear emits no textChanged when the box is already empty.
    const bool loaded = m_editor.load(path);
    m_box->clear();
    applyFilter();
    m_save->setEnabled(false);
    if (!loaded)
        m_messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Impossible de lire le fichier %s"), path));
    return loaded;
}

void TStopWordPage::applyFilter()
{
    const QList<int> shown = m_editor.filter(m_box->text());
    // The list is rebuilt on every call, which drops any selection, so delete is disabled at the
    // end.
    m_list->clear();
    for (int row : shown) {
        auto *item = new QListWidgetItem(m_editor.rows()[row], m_list);
        item->setData(kEngineRowRole, row);
    }
    m_count->setText(translateFormat(QStringLiteral("%d termes, "), int(shown.size())));
    m_add->setEnabled(m_editor.canAdd(m_box->text()));
    m_delete->setEnabled(false);
}

QStringList TStopWordPage::shownRows() const
{
    QStringList rows;
    for (int i = 0; i < m_list->count(); ++i)
        rows << m_list->item(i)->text();
    return rows;
}

QString TStopWordPage::countLabel() const
{
    return m_count->text();
}

void TStopWordPage::add()
{
    // Checked again because add is public and can be called while the button is disabled.
    if (!m_editor.canAdd(m_box->text()))
        return;
    m_editor.add(m_box->text());
    m_box->clear();
    applyFilter();
    m_save->setEnabled(m_editor.isChanged());
}

void TStopWordPage::deleteSelected()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected item goes, by its stored editor row: if the filter shows editor rows
    // 5 and 9 and the second item is selected, row 9 is removed, not row 1.
    m_editor.remove(selected.first()->data(kEngineRowRole).toInt());
    applyFilter();
    m_save->setEnabled(m_editor.isChanged());
}

void TStopWordPage::save()
{
    // An empty optional means the file could not be written; otherwise its text is the report
    // shown to the user.
    const std::optional<QString> done = m_editor.save();
    if (!done) {
        m_messages.message(UserMessages::Kind::Error,
                           translateFormat(QStringLiteral("Erreur: impossible de créer le fichier %s"), m_editor.path()));
        return;
    }
    m_save->setEnabled(false);
    m_messages.message(UserMessages::Kind::Information, *done);
}
