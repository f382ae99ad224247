/*
 * Implements the project dialog and a UserMessages backed by message boxes. The constructor takes
 * its named child widgets, lays them out, translates them, and fills them from the edited project
 * or leaves them empty for a new one. OK runs accept, which validates the fields, checks or
 * creates the folder and saves through saveProject. It closes the dialog only after the save,
 * keeping the result that savedProject returns; every refusal leaves the dialog open.
 * createProject and editProject run the dialog modally and return that result, which is empty
 * after Cancel.
 */
#include "app/ui/projetedit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/ui/browsefolder.h"
#include "app/ui/helpclient.h"
#include "app/ui/translateform.h"
#include "app/vxglobal.h"

namespace {

// The help topic shared by setHelpTopic and by the dialog's help button.
constexpr int projectDialogHelpTopic = 215;

// Modal message boxes titled Tavirene over m_parent. Error maps to a critical box, Warning to a
// warning box, and any other kind to an information box.
class BoxMessages : public UserMessages
{
public:
    explicit BoxMessages(QWidget *parent) : m_parent(parent) {}
    void message(Kind kind, const QString &text) override
    {
        const QString title = QStringLiteral("Tavirene");
        if (kind == Kind::Error)
            QMessageBox::critical(m_parent, title, text);
        else if (kind == Kind::Warning)
            QMessageBox::warning(m_parent, title, text);
        else
            QMessageBox::information(m_parent, title, text);
    }
    // The default answer is ignored: the box offers Qt's standard Yes and No, and any answer but
    // Yes counts as no.
    bool ask(const QString &question, bool) override
    {
        return QMessageBox::question(m_parent, QStringLiteral("Tavirene"), question) == QMessageBox::Yes;
    }
    Answer askYesNoCancel(const QString &question, Answer defaultAnswer) override
    {
        // Maps the caller's default answer to the button the box preselects.
        const QMessageBox::StandardButton preset = defaultAnswer == Answer::Yes  ? QMessageBox::Yes
                                                   : defaultAnswer == Answer::No ? QMessageBox::No
                                                                                 : QMessageBox::Cancel;
        switch (QMessageBox::question(m_parent, QStringLiteral("Tavirene"), question,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, preset)) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return Answer::Cancel;   // Cancel, Escape or the box's close button
        }
    }

private:
    QWidget *m_parent;
};

} // namespace

// The returned object keeps parent as a raw pointer, so parent must outlive it.
std::unique_ptr<UserMessages> messageBoxMessages(QWidget *parent)
{
    return std::make_unique<BoxMessages>(parent);
}

TFormProjetEdit::TFormProjetEdit(const std::optional<TProjet> &existing, QWidget *parent, UserMessages *messages)
    : QDialog(parent), m_existing(existing), m_messages(messages)
{
    // With no messages given, the dialog uses message boxes over itself, owned by m_ownMessages
    // for the dialog's lifetime.
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    setObjectName(QStringLiteral("FormProjetEdit"));
    setHelpTopic(this, projectDialogHelpTopic);
    setMinimumWidth(560);

    m_name = named<QLineEdit>(this, "EditNom");
    m_french = named<QRadioButton>(this, "RadioFrancais");
    m_english = named<QRadioButton>(this, "RadioAnglais");
    // Neither button is checked for a new project, so chosenLanguage returns an empty string until
    // the user picks one.
    auto *languages = new QButtonGroup(this);
    languages->addButton(m_french);
    languages->addButton(m_english);
    // The folder is typed or browsed; OK checks a typed one as the picker checks its choice.
    m_folder = named<QLineEdit>(this, "EditDossier");
    auto *browse = named<QPushButton>(this, "ButtonDossier");
    m_comment = named<QLineEdit>(this, "EditCommentaire");
    m_notes = named<QPlainTextEdit>(this, "MemoNote");
    m_overwrite = named<QCheckBox>(this, "CheckLexiques");
    auto *help = named<QToolButton>(this, "ButtonAide");
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(m_french);
    languageRow->addWidget(m_english);
    languageRow->addStretch(1);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(named<QLabel>(this, "LabelNom"), m_name);
    form->addRow(named<QLabel>(this, "LabelLangue"), languageRow);
    form->addRow(named<QLabel>(this, "LabelDossier"), folderRow);
    form->addRow(named<QLabel>(this, "LabelCommentaire"), m_comment);
    form->addRow(named<QLabel>(this, "LabelNote"), m_notes);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_overwrite);
    bottom->addStretch(1);
    bottom->addWidget(help);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(bottom);

    translateForm(this);
    m_french->setText(translateText(QStringLiteral(u"français")));
    m_english->setText(translateText(QStringLiteral("anglais")));
    m_overwrite->setText(translateText(QStringLiteral(u"écraser les lexiques de langue")));
    help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    if (m_existing) {
        setWindowTitle(translateFormat(QStringLiteral("Edition du projet \"%s\""), m_existing->nom));
        m_name->setText(m_existing->nom);
        (m_existing->langue == QLatin1String("en") ? m_english : m_french)->setChecked(true);
        m_folder->setText(m_existing->folderRoot);
        m_comment->setText(m_existing->commentaire);
        m_notes->setPlainText(m_existing->note);
        // Editing starts with the box clear, so the lexicons are kept unless the user asks
        // otherwise.
        m_overwrite->setChecked(false);
    } else {
        setWindowTitle(translateText(QStringLiteral(u"Créer un nouveau projet")));
        m_overwrite->setChecked(true);   // a new project always gets the lexicons
        m_overwrite->setVisible(false);
    }

    connect(browse, &QPushButton::clicked, this, &TFormProjetEdit::chooseFolder);
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(projectDialogHelpTopic, this); });
    // Goes to the overridden accept, which closes the dialog only after a successful save.
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormProjetEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormProjetEdit::reject);
}

TFormProjetEdit::~TFormProjetEdit() = default;

std::optional<TProjet> TFormProjetEdit::createProject(QWidget *parent)
{
    // exec blocks until the dialog closes. savedProject is empty unless accept got as far as the
    // save.
    TFormProjetEdit dialog(std::nullopt, parent);
    dialog.exec();
    return dialog.savedProject();
}

std::optional<TProjet> TFormProjetEdit::editProject(const TProjet &project, QWidget *parent)
{
    TFormProjetEdit dialog(project, parent);
    dialog.exec();
    return dialog.savedProject();
}

QString TFormProjetEdit::chosenLanguage() const
{
    if (m_french->isChecked())
        return QStringLiteral("fr");
    if (m_english->isChecked())
        return QStringLiteral("en");
    // Empty when neither language is chosen; validateProjectInput receives it as it is.
    return {};
}

void TFormProjetEdit::chooseFolder()
{
    TBrowseFolder picker;
    picker.Directory = m_folder->text();
    picker.Title = windowTitle();
    picker.ExtraButtonCaption = translateText(QStringLiteral(u"Création d'un dossier"));
    picker.OnExtraButton = createSubFolder;
    // The field changes only when the picker is confirmed, so cancelling it keeps the typed text.
    if (picker.Execute(this))
        m_folder->setText(picker.SelectedDirectory);
}

QString TFormProjetEdit::typedFolder() const
{
    QString folder = m_folder->text().trimmed();
    // Only "~" alone or a leading "~/" stands for the home folder, and "~name" stays as typed. For
    // example, "  ~/corpus/ " becomes the home path plus "/corpus/", and cleanPath then drops the
    // trailing slash.
    if (folder == u'~' || folder.startsWith(QStringLiteral("~/")))
        folder = QDir::homePath() + folder.mid(1);
    // An empty field stays empty, for the validation to report.
    return folder.isEmpty() ? folder : QDir::cleanPath(folder);
}

bool TFormProjetEdit::acceptFolder(const QString &folder)
{
    const QFileInfo info(folder);
    QString refused;
    // A relative path is refused before anything else is checked. An existing directory is taken,
    // and an existing non-directory is refused.
    if (info.isRelative())
        refused = translateFormat(QStringLiteral("Indiquez le chemin complet du dossier (%s)."), folder);
    else if (info.isDir())
        return true;
    else if (info.exists())
        refused = translateFormat(QStringLiteral("%s n'est pas un dossier."), folder);
    if (!refused.isEmpty()) {
        m_messages->message(UserMessages::Kind::Information, refused);
        return false;
    }
    // The only remaining case is a path that does not exist. The user is asked, with yes as the
    // default, before mkpath creates it along with any missing parents.
    if (!m_messages->ask(translateFormat(QStringLiteral("Le dossier %s n'existe pas. Voulez-vous le créer ?"), folder), true))
        return false;
    if (QDir().mkpath(folder))
        return true;
    m_messages->message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Le répertoire %s n'a pas été créé !"), folder));
    return false;
}

void TFormProjetEdit::accept()
{
    const bool creating = !m_existing;
    // A SqliteError from validation or from the save is shown as an error, and the dialog stays
    // open.
    try {
        const QString folder = typedFolder();
        const QString refused = validateProjectInput(m_name->text(), chosenLanguage(), folder, creating);
        if (!refused.isEmpty()) {
            m_messages->message(UserMessages::Kind::Information, translateText(refused));
            return;
        }
        // Checked after the fields are validated, so the user is never asked to create a folder
        // for a form that will be refused.
        if (!acceptFolder(folder))
            return;
        // Starts from the edited project, so any fields this dialog does not show keep their
        // values; a new project starts from a default TProjet.
        TProjet project = m_existing.value_or(TProjet{});
        project.nom = m_name->text();
        project.langue = chosenLanguage();
        project.folderRoot = folder;
        project.commentaire = m_comment->text();
        project.note = m_notes->toPlainText();
        // For a new project the box is hidden and checked, so the lexicons are always written.
        const std::optional<TProjet> saved = saveProject(project, creating, m_overwrite->isChecked(), *m_messages);
        if (!saved)   // the chosen folder holds another project and the user kept it
            return;
        m_saved = saved;
    } catch (const SqliteError &error) {
        m_messages->message(UserMessages::Kind::Error, error.message());
        return;
    }
    // The only place the dialog closes on OK, reached after m_saved is set.
    QDialog::accept();
}
