// The project dialog: refusals keep it open, OK saves the project the dialog's way.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <optional>

#include "app/feedback.h"
#include "app/ui/projetedit.h"
#include "app/ui/tests/windowtestsupport.h"
#include "app/vxglobal.h"

namespace {

// Stands in for the message boxes. It records each information text and each question, and answers
// with the preset answer or, when none is set, the question's default.
class RecordedMessages : public UserMessages
{
public:
    void message(Kind, const QString &text) override { texts.append(text); }
    bool ask(const QString &question, bool defaultAnswer) override
    {
        questions.append(question);
        return answer.value_or(defaultAnswer);
    }
    QStringList texts;
    QStringList questions;
    std::optional<bool> answer;   // none: the question's default
};

// Each test gets its own user folder, so the project list starts empty and names saved by one test
// never clash with another's.
class ProjectDialog : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("TAVIRENE_USER_DIR", m_user.path().toUtf8()); }
    void TearDown() override { qunsetenv("TAVIRENE_USER_DIR"); }
    QString root(const char *name) const { return m_user.filePath(QLatin1String(name)); }

    QTemporaryDir m_user;
    RecordedMessages messages;
};

} // namespace

TEST_F(ProjectDialog, NewProjectNeedsNameLanguageFolderAndAFreeName)
{
    // std::nullopt makes a new project. Its lexicon overwrite box is hidden but checked.
    TFormProjetEdit dialog(std::nullopt, nullptr, &messages);
    EXPECT_FALSE(dialog.overwriteLexicons()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.overwriteLexicons()->isChecked());
    // The name is typed with surrounding spaces, which a new project's save trims.
    dialog.nameEdit()->setText(QStringLiteral("  Veille  "));
    dialog.folderEdit()->setText(root("veille"));
    dialog.accept();   // no language chosen
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Il faut au moins un nom, une langue et un dossier")});
    EXPECT_FALSE(dialog.savedProject());

    dialog.englishChoice()->setChecked(true);
    dialog.notesEdit()->setPlainText(QStringLiteral(" a\nb "));
    dialog.accept();
    ASSERT_TRUE(dialog.savedProject());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.savedProject()->nom, QStringLiteral("Veille"));
    // The notes are trimmed as a whole, and the inner line break is kept.
    EXPECT_EQ(dialog.savedProject()->note, QStringLiteral("a\nb"));
    // Saving also creates the project's folders, Log among them.
    EXPECT_TRUE(QDir(root("veille/Log")).exists());

    TFormProjetEdit second(std::nullopt, nullptr, &messages);
    // "Veille " still clashes with the saved "Veille", so names are compared after trimming.
    second.nameEdit()->setText(QStringLiteral("Veille "));
    second.frenchChoice()->setChecked(true);
    second.folderEdit()->setText(root("other"));
    second.accept();
    EXPECT_EQ(messages.texts.last(), QStringLiteral(u"Ce nom de projet est déjà pris, assignez un autre nom."));
    EXPECT_FALSE(second.savedProject());

    // Another project's folder: the question is answered no (the default), the dialog stays open.
    TFormProjetEdit third(std::nullopt, nullptr, &messages);
    third.nameEdit()->setText(QStringLiteral("Autre"));
    third.frenchChoice()->setChecked(true);
    third.folderEdit()->setText(root("veille"));
    third.accept();
    EXPECT_FALSE(third.savedProject());
    EXPECT_NE(third.result(), QDialog::Accepted);
}

TEST_F(ProjectDialog, EditingShowsTheRecordAndUpdatesIt)
{
    TProjet project;
    project.nom = QStringLiteral("Veille");
    project.langue = QStringLiteral("en");
    project.setFolderRoot(root("veille"));
    // The stored record's id is set on the project the dialog receives.
    project.idp = insertProject(project);

    TFormProjetEdit dialog(project, nullptr, &messages);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edition du projet \"Veille\""));
    EXPECT_TRUE(dialog.englishChoice()->isChecked());
    // An edited project's lexicon box starts unchecked, unlike a new one's.
    EXPECT_FALSE(dialog.overwriteLexicons()->isChecked());
    dialog.nameEdit()->setText(QStringLiteral("Veille 2 "));
    dialog.accept();
    ASSERT_TRUE(dialog.savedProject());
    EXPECT_EQ(listProjects().value(0).nom, QStringLiteral("Veille 2 "));   // as typed when editing
    EXPECT_TRUE(messages.texts.isEmpty());
}

// A typed folder is checked as a browsed one: an existing folder is taken, a missing one is
// created when the user agrees, and anything else keeps the dialog open with the reason.
TEST_F(ProjectDialog, TypedFolderIsCheckedLikeABrowsedOne)
{
    // An existing folder and a plain file serve as typed targets.
    QDir(root("existing")).mkpath(QStringLiteral("."));
    QFile file(root("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        QString typed;
        bool answer;
        bool saved;
        const char *message;   // the information or the question, whichever comes
    } cases[] = {
        {u"  "_qs + root("existing") + u"/ "_qs, true, true, nullptr},
        {root("new/deeper"), true, true, "Le dossier %1 n'existe pas. Voulez-vous le créer ?"},
        {root("refused"), false, false, "Le dossier %1 n'existe pas. Voulez-vous le créer ?"},
        {root("plain.txt"), true, false, "%1 n'est pas un dossier."},
        {u"projets/veille"_qs, true, false, "Indiquez le chemin complet du dossier (%1)."},
    };
    // Each case gets a distinct project name, so cases saved earlier never cause the name-taken
    // refusal.
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A fresh recorder for each case, so only this case's texts and questions are compared.
        messages = RecordedMessages();
        messages.answer = c.answer;
        TFormProjetEdit dialog(std::nullopt, nullptr, &messages);
        dialog.nameEdit()->setText(QStringLiteral("Projet %1").arg(++number));
        dialog.frenchChoice()->setChecked(true);
        dialog.folderEdit()->setText(c.typed);
        dialog.accept();
        EXPECT_EQ(dialog.savedProject().has_value(), c.saved);
        // The message shows the typed path trimmed and cleaned, so "  <root>/existing/ " becomes
        // "<root>/existing". A case without a message expects an empty join.
        const QString expected = c.message ? QString::fromUtf8(c.message).arg(QDir::cleanPath(c.typed.trimmed())) : QString();
        EXPECT_EQ((messages.texts + messages.questions).join(u'|'), expected);
        if (c.saved) {
            // The saved root is the cleaned path plus one slash, and the corpus folder exists, so
            // the typed folder went through the full creation of the project's folders.
            EXPECT_EQ(dialog.savedProject()->folderRoot, QDir::cleanPath(c.typed.trimmed()) + u'/');
            EXPECT_TRUE(QDir(dialog.savedProject()->folderCorpusXML).exists());
        }
    }
    // The refused folder was never created, because the question was answered no.
    EXPECT_FALSE(QFileInfo::exists(root("refused")));
}

// In English every control of the dialog has its caption, the lexicon box of an edited project too.
TEST_F(ProjectDialog, EveryControlHasItsEnglishCaption)
{
    TProjet project;
    project.nom = QStringLiteral("Veille");
    project.langue = QStringLiteral("en");
    project.setFolderRoot(root("veille"));
    loadTranslations(1);
    {
        TFormProjetEdit dialog(project, nullptr, &messages);
        EXPECT_EQ(controlsWithoutCaption(&dialog), QStringList());
        EXPECT_EQ(dialog.overwriteLexicons()->text(), QStringLiteral("overwrite the language lexicons"));
    }
    loadTranslations(0);
    setTranslationTable({});
}
