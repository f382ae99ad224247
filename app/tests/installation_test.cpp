// Installation of the per-user data and the translation table source.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "app/installation.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "tests/support/testsupport.h"

namespace {

// A data folder of the installation, set as $TAVIRENE_DATA_DIR for the life of the object.
class ScopedDataDir
{
public:
    // The path ends with '/', so callers append relative names directly; the destructor unsets the
    // variable.
    ScopedDataDir() { qputenv("TAVIRENE_DATA_DIR", path().toUtf8()); }
    ~ScopedDataDir() { qunsetenv("TAVIRENE_DATA_DIR"); }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};

// Opens the file read/write only to set its modification time, making a source newer or older than
// a user copy on demand.
void setModified(const QString &file, const QDateTime &time)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

TEST(TranslationSource, ReadsEscapesAndReportsMalformedLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.tsv"));
    writeWholeFile(file, "controle\tfr\ten\r\n"
                         "\tVersion %s\\n%s\tVersion %s\\n%s\r\n"
                         "FormX.Label1\tun\\tdeux \\\\n\tone\\ttwo \\\\n\n"
                         "\n"
                         "only two\tcells\n"
                         "\t\xC3\xA9t\xC3\xA9\tsummer\n");
    QStringList errors;
    const QList<TranslationRow> rows = readTranslationSource(file, &errors);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].controle, QString());
    // The two characters backslash and n in the file become a line break.
    EXPECT_EQ(rows[0].fr, QStringLiteral("Version %s\n%s"));
    EXPECT_EQ(rows[1].controle, QStringLiteral("FormX.Label1"));
    // "\\n" in the file gives one backslash followed by n, not a line break.
    EXPECT_EQ(rows[1].fr, QStringLiteral("un\tdeux \\n"));
    EXPECT_EQ(rows[2].fr, QStringLiteral(u"été"));
    EXPECT_EQ(errors, QStringList{file + QStringLiteral(":5: expected 3 tab-separated cells, found 2")});

    writeWholeFile(file, "fr\ten\nx\ty\n");
    errors.clear();
    // With this two-line file, reading gives no rows and a single error.
    EXPECT_TRUE(readTranslationSource(file, &errors).isEmpty());
    EXPECT_EQ(errors.size(), 1);
}

// Keys are looked up without regard to case and the first row wins, so two rows whose keys
// differ only in case ("Aide" and "aide") would silently show the first one's text in both places.
TEST(TranslationSource, ShippedTablesGiveOneTextPerKeyWhateverItsCase)
{
    const QDir folder(dataFolder() + QStringLiteral("translations"));
    const QStringList files = folder.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << qPrintable(folder.path());
    struct FirstRow
    {
        QString file;
        QString texts;
    };
    QHash<QString, FirstRow> firstRows;   // case-folded key -> its first row
    for (const QString &name : files) {
        for (const TranslationRow &row : readTranslationSource(folder.filePath(name), nullptr)) {
            // Rows without a controle are keyed by their French text. Keys are case-folded, so
            // "Aide" and "aide" collide here as they would in the lookup.
            const QString key = (row.controle.isEmpty() ? row.fr : row.controle).toCaseFolded();
            const QString texts = row.fr + QStringLiteral(" / ") + row.en;
            const auto first = firstRows.constFind(key);
            // The first row of a key is recorded; any later row with the same key must carry the
            // same French and English texts.
            if (first == firstRows.constEnd())
                firstRows.insert(key, {name, texts});
            else
                EXPECT_EQ(texts, first->texts) << qPrintable(name + QStringLiteral(" is hidden by ") + first->file);
        }
    }
}

TEST(Installation, InitIsIdempotentRefreshesOnForceAndPicksUpNewerData)
{
    ScopedUserDir user;
    ScopedDataDir data;
    const QString userDir = user.path() + QStringLiteral("Morvak/Tavirene/");
    // The user folder, two levels below the user dir, does not exist yet.
    qputenv("TAVIRENE_USER_DIR", userDir.toUtf8());   // not there yet: init creates it
    writeWholeFile(data.path() + QStringLiteral("translations/app.tsv"), "controle\tfr\ten\n\tOui\tYes\n");
    writeWholeFile(data.path() + QStringLiteral("translations/corpus.tsv"), "controle\tfr\ten\n\tNon\tNo\n");
    // "../lexicons/FRA.vxx" under logbook/ puts that lexicon in the data folder's lexicons folder.
    for (const QString &name : {QStringLiteral("animatedcollapse.js"), QStringLiteral("jquery.min.js"), QStringLiteral("styles.css"),
                                QStringLiteral("toggle.png"), QStringLiteral("../lexicons/FRA.vxx")})
        writeWholeFile(data.path() + QStringLiteral("logbook/") + name, "v1 " + name.toUtf8());
    writeWholeFile(data.path() + QStringLiteral("help/en-menu.txt"), "Start [0]\n");
    writeWholeFile(data.path() + QStringLiteral("help/help-pictures/dashboard.png"), "png");

    // The first install builds langues.db from both tables, copies the logbook, lexicon and help
    // files, and creates projets.db.
    InstallReport first = installUserData(false);
    EXPECT_TRUE(first.errors.isEmpty()) << first.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(first.userFolder, userDir);
    EXPECT_TRUE(first.installed.contains(QStringLiteral("langues.db")));
    EXPECT_TRUE(first.installed.contains(QStringLiteral("FRA.vxx")));
    // The absent ENG.vxx source is reported in missing, not in errors.
    EXPECT_TRUE(first.missing.contains(data.path() + QStringLiteral("lexicons/ENG.vxx")));
    EXPECT_TRUE(QFile::exists(userDir + QStringLiteral("projets.db")));
    EXPECT_EQ(readWholeFile(userDir + QStringLiteral("styles.css")), QByteArray("v1 styles.css"));
    // The help files keep their place, pictures in their sub-folder.
    EXPECT_EQ(readWholeFile(userDir + QStringLiteral("en-menu.txt")), QByteArray("Start [0]\n"));
    EXPECT_EQ(readWholeFile(userDir + QStringLiteral("help-pictures/dashboard.png")), QByteArray("png"));

    // With flag 1 the loaded table answers lookups from either .tsv file; the flag goes back to 0
    // so later tests start from it.
    setLanguageFlag(1);
    loadTranslationTable();
    EXPECT_EQ(translateText(QStringLiteral("Oui")), QStringLiteral("Yes"));
    EXPECT_EQ(translateText(QStringLiteral("Non")), QStringLiteral("No"));
    setLanguageFlag(0);

    // A second run keeps everything, including a file the user edited.
    writeWholeFile(userDir + QStringLiteral("styles.css"), "mine");
    // The user's styles.css is now newer than its source, so nothing is reinstalled.
    InstallReport second = installUserData(false);
    EXPECT_TRUE(second.installed.isEmpty()) << second.installed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readWholeFile(userDir + QStringLiteral("styles.css")), QByteArray("mine"));

    // A newer source reaches the user; --force refreshes everything.
    writeWholeFile(data.path() + QStringLiteral("logbook/toggle.png"), "v2");
    // Sixty seconds ahead makes this source newer than the user's copy, so toggle.png alone is
    // copied again.
    setModified(data.path() + QStringLiteral("logbook/toggle.png"), QDateTime::currentDateTime().addSecs(60));
    InstallReport third = installUserData(false);
    EXPECT_EQ(third.installed, QStringList{QStringLiteral("toggle.png")});
    // A newer version's table reaches the user at the program's start, without a new init.
    writeWholeFile(data.path() + QStringLiteral("translations/corpus.tsv"), "controle\tfr\ten\n\tNon\tNo\n\tPeut-être\tMaybe\n");
    setModified(data.path() + QStringLiteral("translations/corpus.tsv"), QDateTime::currentDateTime().addSecs(120));
    InstallReport atStart;
    // installTranslations by itself rebuilds langues.db because corpus.tsv is newer, with no full
    // installation run.
    installTranslations(false, atStart);
    EXPECT_EQ(atStart.installed, QStringList{QStringLiteral("langues.db")});
    setLanguageFlag(1);
    loadTranslationTable();
    EXPECT_EQ(translateText(QStringLiteral("Peut-être")), QStringLiteral("Maybe"));
    setLanguageFlag(0);
    // Force overwrites every file, including the user-edited styles.css.
    installUserData(true);
    EXPECT_EQ(readWholeFile(userDir + QStringLiteral("styles.css")), QByteArray("v1 styles.css"));
    // Rebuilding the table leaves no "langues.db.tmp" beside it.
    EXPECT_FALSE(QFile::exists(userDir + QStringLiteral("langues.db.tmp")));
}
