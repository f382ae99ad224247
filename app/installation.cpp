/*
 * Installs the per-user data from the installation's data folder and records the outcome of each
 * step in an InstallReport, going on past most failures. Plain files go through installFile, which
 * copies only when forced, missing or older than the source. The translation table is handled
 * apart: its tab-separated sources are parsed, inserted into a temporary SQLite file in one
 * transaction, and renamed over langues.db. installUserData runs the steps in order after checking
 * the per-user folder; installTranslations and installHelpFiles can also run alone.
 */
#include "app/installation.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>

#include "app/fileutil.h"
#include "app/htmllogbook.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"

namespace {

// The copy of jQuery that Debian's libjs-jquery package installs.
const char systemJquery[] = "/usr/share/javascript/jquery/jquery.min.js";

// Decodes only backslash-t, backslash-n and a doubled backslash. Any other backslash pair, and a
// final lone backslash, stay as typed: the cell a\tb becomes a, a tab and b, while a\xb keeps its
// four characters.
QString unescapeCell(const QString &cell)
{
    QString text;
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == QLatin1Char('\\') && i + 1 < cell.size()) {
            const QChar e = cell[i + 1];
            if (e == QLatin1Char('t') || e == QLatin1Char('n') || e == QLatin1Char('\\')) {
                text += e == QLatin1Char('t') ? QChar(u'\t') : e == QLatin1Char('n') ? QChar(u'\n') : e;
                // Skips the escape letter, so the cell \\n yields a backslash followed by n, not a
                // newline.
                ++i;
                continue;
            }
        }
        text += cell[i];
    }
    return text;
}

// True when `target` should be (re)written from `source`: forced, missing, or older than
// the installation's copy (so new data reaches users while their own later edits stay).
bool needsInstall(const QString &source, const QString &target, bool force)
{
    const QFileInfo targetInfo(target);
    return force || !targetInfo.exists() || QFileInfo(source).lastModified() > targetInfo.lastModified();
}

void installFile(const QString &source, const QString &target, bool force, InstallReport &report)
{
    // Missing sources are listed by full path, installed and kept files by target file name, and
    // failures by target path.
    const QString name = QFileInfo(target).fileName();
    if (!QFileInfo(source).isFile()) {
        report.missing.append(source);
        return;
    }
    if (!needsInstall(source, target, force)) {
        report.kept.append(name);
        return;
    }
    if (copyFileReplacing(source, target))
        report.installed.append(name);
    else
        report.errors.append(QStringLiteral("cannot write %1").arg(target));
}

QStringList translationSources(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    // Only regular *.tsv files are taken, sorted by name, so rows are inserted in a fixed order.
    for (const QString &name : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

bool translationDatabaseIsStale(const QStringList &sources, const QString &databaseFile)
{
    const QFileInfo database(databaseFile);
    // A missing database is stale; otherwise a single source newer than it is enough.
    if (!database.exists())
        return true;
    for (const QString &source : sources)
        if (QFileInfo(source).lastModified() > database.lastModified())
            return true;
    return false;
}

} // namespace

QList<TranslationRow> readTranslationSource(const QString &fileName, QStringList *errors)
{
    const auto fail = [&](int line, const QString &reason) {
        if (errors)
            errors->append(QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(reason));
    };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(0, QStringLiteral("cannot be read"));
        return {};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(file.readAll());
    if (utf8.hasError()) {
        fail(0, QStringLiteral("is not UTF-8"));
        return {};
    }
    // Drops a leading byte-order mark so that the header comparison below still matches.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<TranslationRow> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Accepts CR LF line ends by removing the CR left after splitting on LF.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == 0) {
            // A wrong header rejects the whole file, whereas a bad data line below is only
            // skipped.
            if (line != QLatin1String("controle\tfr\ten")) {
                fail(1, QStringLiteral("the header must be \"controle<TAB>fr<TAB>en\""));
                return {};
            }
            continue;
        }
        // Blank lines are ignored, including the one that follows a final newline.
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() != 3) {
            fail(int(i + 1), QStringLiteral("expected 3 tab-separated cells, found %1").arg(cells.size()));
            continue;
        }
        rows.append({unescapeCell(cells[0]), unescapeCell(cells[1]), unescapeCell(cells[2])});
    }
    return rows;
}

int buildTranslationDatabase(const QString &sourceFolder, const QString &databaseFile, QStringList *errors)
{
    const QString temporary = databaseFile + QStringLiteral(".tmp");
    // Removing a leftover temporary file matters: CREATE TABLE IF NOT EXISTS would otherwise keep
    // its old rows and add the new ones to them. Building into a separate file leaves the current
    // database readable until the new one is complete.
    QFile::remove(temporary);
    int count = 0;
    try {
        SqliteDatabase db(temporary);
        for (const QString &statement : databaseCreationStatements(dbLangues))
            db.exec(statement);
        // All rows go in one transaction; a throw before commit leaves only the temporary file,
        // which the handler deletes.
        SqliteTransaction transaction(db);
        SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO langues (controle, fr, en) VALUES (?,?,?);"));
        for (const QString &source : translationSources(sourceFolder)) {
            for (const TranslationRow &row : readTranslationSource(source, errors)) {
                insert.bind(1, row.controle).bind(2, row.fr).bind(3, row.en).run();
                // Resetting lets the same prepared statement be bound again for the next row.
                insert.reset();
                ++count;
            }
        }
        transaction.commit();
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // Reached only after the commit, with the SqliteDatabase object already out of scope. Skipped
    // lines added to `errors` do not count towards the returned number.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(databaseFile).constData()) != 0) {
        QFile::remove(temporary);
        throw SqliteError(QStringLiteral("cannot replace %1").arg(databaseFile));
    }
    return count;
}

QStringList languageLexiconFileNames()
{
    QStringList names;
    // Gives six names: FRA.vxx, FRA-vide-1.vxx and FRA-vide-2.vxx, then the same three for ENG.
    // copyLanguageLexicons copies these files into projects.
    for (const char *code : {"FRA", "ENG"})
        for (const char *suffix : {".vxx", "-vide-1.vxx", "-vide-2.vxx"})
            names.append(QLatin1String(code) + QLatin1String(suffix));
    return names;
}

void installTranslations(bool force, InstallReport &report)
{
    const QString data = dataFolder();
    const QStringList sources = translationSources(data + QStringLiteral("translations"));
    const QString langues = databaseFileName(dbLangues);
    // With no source at all, the pattern is reported missing and an existing database is left as
    // it is.
    if (sources.isEmpty()) {
        report.missing.append(data + QStringLiteral("translations/*.tsv"));
    } else if (force || translationDatabaseIsStale(sources, langues)) {
        try {
            // Malformed source lines become warnings, not errors; only a SqliteError counts as a
            // failure here.
            buildTranslationDatabase(data + QStringLiteral("translations"), langues, &report.warnings);
            report.installed.append(QStringLiteral("langues.db"));
        } catch (const SqliteError &error) {
            report.errors.append(error.message());
        }
    } else {
        report.kept.append(QStringLiteral("langues.db"));
    }
}

InstallReport installUserData(bool force)
{
    InstallReport report;
    report.userFolder = userFolder();
    // Without a writable per-user folder nothing else is tried, and the report holds just that
    // error.
    if (!QDir().mkpath(report.userFolder) || !QFileInfo(report.userFolder).isWritable()) {
        report.errors.append(missingUserFolderMessage());
        return report;
    }
    const QString data = dataFolder();

    installTranslations(force, report);

    try {
        // Opening projets.db creates the file and its project table when they are missing; the
        // database object is dropped at once.
        openDatabase(dbProjets);
    } catch (const SqliteError &error) {
        report.errors.append(error.message());
    }

    const QString logbook = data + QStringLiteral("logbook/");
    for (const QString &name : reportSupportFileNames()) {
        QString source = logbook + name;
        // When the data folder has no jquery.min.js, the system copy is used as the source
        // instead.
        if (name == QLatin1String("jquery.min.js") && !QFileInfo(source).isFile())
            source = QLatin1String(systemJquery);
        installFile(source, report.userFolder + name, force, report);
    }

    for (const QString &name : languageLexiconFileNames())
        installFile(data + QStringLiteral("lexicons/") + name, report.userFolder + name, force, report);
    installHelpFiles(force, report);
    return report;
}

void installHelpFiles(bool force, InstallReport &report)
{
    const QString source = dataFolder() + QStringLiteral("help/");
    const QDir sourceDir(source);
    if (!sourceDir.exists()) {
        report.missing.append(source);
        return;
    }
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString relative = sourceDir.relativeFilePath(file);
        const QString target = userFolder() + relative;
        // Sub-folders of help/ are recreated under the per-user folder. If one cannot be made,
        // that file is reported and the loop goes on.
        if (relative.contains(u'/') && !QDir().mkpath(QFileInfo(target).absolutePath())) {
            report.errors.append(QStringLiteral("cannot write %1").arg(target));
            continue;
        }
        installFile(file, target, force, report);
    }
}
