// Folders, interface language, translation table and formatting of the shared unit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/inifile.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "tests/support/testsupport.h"

namespace {

// Puts the language back to French and empties the table after each test.
class VxGlobal : public ::testing::Test
{
protected:
    void TearDown() override
    {
        setLanguageFlag(0);
        setTranslationTable({});
        // moduleCaption reads the current project, so it is cleared with the rest of the shared
        // state.
        setCurrentProject(std::nullopt);
    }

};

// Fills the langues table of the current user folder; each row is a control key, a French text and
// an English text.
void writeLangues(const QList<std::array<QString, 3>> &rows)
{
    SqliteDatabase db = openDatabase(dbLangues);
    auto insert = db.prepare(QStringLiteral("INSERT INTO langues (controle, fr, en) VALUES (?,?,?)"));
    for (const auto &row : rows) {
        insert.bind(1, row[0]).bind(2, row[1]).bind(3, row[2]).run();
        // reset lets the same prepared statement run again for the next row.
        insert.reset();
    }
}

} // namespace

// The user folder follows the per-test ScopedUserDir, and the settings file is Tavirene.ini inside
// it.
TEST_F(VxGlobal, FoldersFollowTheEnvironment)
{
    ScopedUserDir user;
    EXPECT_EQ(userFolder(), user.path());
    EXPECT_EQ(iniFileName(), user.path() + QStringLiteral("Tavirene.ini"));
    // TAVIRENE_DATA_DIR overrides the data folder, which gains a trailing slash.
    qputenv("TAVIRENE_DATA_DIR", "/some/data");
    EXPECT_EQ(dataFolder(), QStringLiteral("/some/data/"));
    // Without the variable the data folder is still returned with a trailing slash.
    qunsetenv("TAVIRENE_DATA_DIR");
    EXPECT_TRUE(dataFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(exeFolder().endsWith(QLatin1Char('/')));
}

TEST_F(VxGlobal, OnlyTheExactSettingEnSelectsEnglish)
{
    // Any other value, including "EN" or " en", keeps French (flag 0): the comparison is exact and
    // untrimmed.
    const QList<std::pair<const char *, int>> cases = {{"en", 1}, {"EN", 0}, {"fr", 0}, {"", 0}, {"de", 0}, {" en", 0}};
    for (const auto &[value, flag] : cases)
        EXPECT_EQ(languageFlagFromSetting(QLatin1String(value)), flag) << value;
}

TEST_F(VxGlobal, StartRefusesAMissingUserFolder)
{
    ScopedUserDir user;
    // Points the user folder at a path that does not exist.
    qputenv("TAVIRENE_USER_DIR", (user.path() + QStringLiteral("absent/")).toUtf8());
    QString error;
    // Starting fails and reports the missing folder in the error text.
    EXPECT_FALSE(startSettings(&error));
    EXPECT_EQ(error, QStringLiteral(u"Anomalie: le répertoire %1absent/ n'existe pas !").arg(user.path()));
}

TEST_F(VxGlobal, StartInEnglishLoadsTheEnglishColumn)
{
    ScopedUserDir user;
    // Rows keyed by French text have an empty control column; the second row is a caption found by
    // its control key; the third checks that "=" inside a text is kept.
    writeLangues({{QString(), QStringLiteral(u"Créer un nouveau projet"), QStringLiteral("Create a new project")},
                  {QStringLiteral("FormMain.Label1"), QStringLiteral("Titre"), QStringLiteral("Title")},
                  {QString(), QStringLiteral("a=b"), QStringLiteral("x=y")}});
    // The language setting is read from section "langue", key "langue".
    ASSERT_TRUE(writeSetting(QStringLiteral("langue"), QStringLiteral("langue"), QStringLiteral("en")));
    QString error;
    ASSERT_TRUE(startSettings(&error)) << error.toStdString();
    EXPECT_EQ(languageFlag(), 1);
    EXPECT_EQ(languageCode(), QStringLiteral("en"));
    // Lookup by French text ignores case.
    EXPECT_EQ(translateText(QStringLiteral(u"créer un nouveau PROJET")), QStringLiteral("Create a new project"));
    EXPECT_EQ(translateText(QStringLiteral("a=b")), QStringLiteral("x=y"));   // "=" inside a text is no key end
    // In English, a text missing from the table gives an empty string, not the French text.
    EXPECT_EQ(translateText(QStringLiteral("Pas dans la table")), QString());
    // Control keys are matched without regard to case as well.
    EXPECT_EQ(translationValue(QStringLiteral("formmain.label1")), QStringLiteral("Title"));
    // The format is translated first, then %s is replaced by the argument.
    EXPECT_EQ(translateFormat(QStringLiteral(u"Impossible d'accéder à l'aide locale %s"), QStringLiteral("x.html")),
              QStringLiteral("Cannot access local help x.html"));
}

TEST_F(VxGlobal, FrenchPassesFreeTextsButTakesCaptionsFromTheTable)
{
    ScopedUserDir user;
    writeLangues({{QStringLiteral("FormMain.Label1"), QStringLiteral("Titre"), QStringLiteral("Title")}});
    QString error;
    ASSERT_TRUE(startSettings(&error));
    EXPECT_EQ(languageFlag(), 0);
    // In French, free texts are returned unchanged without looking at the table.
    EXPECT_EQ(translateText(QStringLiteral("Pas dans la table")), QStringLiteral("Pas dans la table"));
    // Captions still come from the table, from its French column.
    EXPECT_EQ(translationValue(QStringLiteral("FormMain.Label1")), QStringLiteral("Titre"));
    EXPECT_EQ(translationValue(QStringLiteral("FormMain.Absent")), QString());
}

TEST_F(VxGlobal, FormatsStringsIntegersAndGroupedNumbers)
{
    // formatText follows printf-style directives, and the grouping separator of %n follows the
    // language flag.
    struct Case { int language; const char *format; QVariantList arguments; QString expected; };
    const QList<Case> cases = {
        {0, "%s - %s - %s", {QStringLiteral("Tavirene"), QStringLiteral("Preformat"), QStringLiteral(u"Été")}, QStringLiteral(u"Tavirene - Preformat - Été")},
        {0, "%d documents, 100%%", {qint64(1) << 33}, QStringLiteral("8589934592 documents, 100%")},
        {1, "%.0n terms", {1234567}, QStringLiteral("1,234,567 terms")},
        {0, "%.0n termes", {1234567}, QStringLiteral(u"1\u00A0234\u00A0567 termes")},
        {1, "%.0n|%.0n|%.0n", {999, -1000, 2.6}, QStringLiteral("999|-1,000|3")},
        {1, "%.0n", {(qint64(1) << 53) + 1}, QStringLiteral("9,007,199,254,740,993")},
        {1, "[%5d][%-3s][%03d]", {42, QStringLiteral("a"), 7}, QStringLiteral("[   42][a  ][007]")},
        {1, "%.2f %s", {0.125}, QStringLiteral("0.13 ")},   // a missing argument gives nothing
        {1, "50% off %", {}, QStringLiteral("50% off %")},
    };
    // The flag is set per case because the grouping separator of %n depends on it.
    for (const Case &c : cases) {
        setLanguageFlag(c.language);
        EXPECT_EQ(formatText(QLatin1String(c.format), c.arguments), c.expected) << c.format;
    }
}

TEST_F(VxGlobal, TranslateFormatTranslatesBeforeFormatting)
{
    // Loads a table directly, without the langues database.
    setTranslationTable({{QStringLiteral("%d fichiers"), QStringLiteral("%d files")}});
    // In French the table is not used, so only the number is substituted.
    EXPECT_EQ(translateFormat(QStringLiteral("%d fichiers"), 3), QStringLiteral("3 fichiers"));
    setLanguageFlag(1);
    // In English the format is translated before 3 is substituted.
    EXPECT_EQ(translateFormat(QStringLiteral("%d fichiers"), 3), QStringLiteral("3 files"));
    // With no arguments the translated format comes back unformatted, %d included.
    EXPECT_EQ(translateFormat(QStringLiteral("%d fichiers")), QStringLiteral("%d files"));
}

TEST_F(VxGlobal, HistoryLimitAndModuleCaptionComeFromSettingsAndProject)
{
    ScopedUserDir user;
    // With no setting the limit is 0; it is read from section LOGBOOKS, key HTML.
    EXPECT_EQ(logbookHistoryMax(), 0);
    ASSERT_TRUE(writeSettingInteger(QStringLiteral("LOGBOOKS"), QStringLiteral("HTML"), 7));
    EXPECT_EQ(logbookHistoryMax(), 7);

    TProjet project;
    project.nom = QStringLiteral("Veille");
    setCurrentProject(project);
    // The caption joins the application name, the module and the current project's name with " -
    // ".
    EXPECT_EQ(moduleCaption(QStringLiteral("Preformat")), QStringLiteral("Tavirene - Preformat - Veille"));
}
