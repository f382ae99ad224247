// The shared unit every module calls: the per-user and installation folders, the settings
// file name, the interface language and its translation table, and the module caption.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The per-user folder: $TAVIRENE_USER_DIR when set, else the user's data folder followed by
// "Morvak/Tavirene/". Always ends with '/'. The program never creates it; `tavirene-batch init` does.
QString userFolder();
bool userFolderExists();
// The message shown when the per-user folder is missing: "Anomalie: le répertoire %s n'existe pas !".
QString missingUserFolderMessage();

// The folder of the running program, ending with '/'.
QString exeFolder();

// userFolder() + "Tavirene.ini".
QString iniFileName();

// Where the installable data (translations, lexicons, logbook support files) is found, ending
// with '/': $TAVIRENE_DATA_DIR when set, else the source tree's data/ folder when it exists,
// else exeFolder() + "../share/tavirene/data/".
QString dataFolder();

// 0 = French, 1 = English; fixed once at start.
int languageFlag();
void setLanguageFlag(int flag);
// "fr" for 0, "en" for 1.
QString languageCode();
// Only the exact setting "en" selects English; anything else (empty, "fr", "EN") is French.
int languageFlagFromSetting(const QString &value);

// Settings start-up of the program: false with `error` set when the per-user folder is
// missing; otherwise reads the language from the settings file, sets languageFlag() and
// loads the translation table.
bool startSettings(QString *error);

// Fills the in-memory translation table from the "langues" table of "langues.db" in the
// per-user folder, in the current language. Throws SqliteError on a database failure.
void loadTranslationTable();
// Replaces the table by the given (key, value) pairs; for tests and tools.
void setTranslationTable(const QList<QPair<QString, QString>> &lines);

// The table's value under `key` (letters compared without regard to case), or an empty
// string; control captions are looked up this way in both languages.
QString translationValue(const QString &key);

// In French `text` unchanged; in English the table's English text for it (empty when missing).
QString translateText(const QString &text);
// translateText for names written into files (metadata, field names): never empty, the French
// name stands in when the table lacks it.
QString translateName(const QString &french);

// printf-like formatting of "%s", "%d" and "%.0n" (an integer with thousands separators) in
// the order of `arguments`; "%%" gives "%". Also "%f", "%x", widths, "-" and "0" flags. The
// separators of "%n" follow the interface language: French "1\u00A0234,5" (no-break space),
// English "1,234.5"; "%f" always uses a point. A missing argument gives an empty piece.
// Does not translate.
QString formatText(const QString &format, const QVariantList &arguments);
// In English first translates `format`, then formats it with `arguments`.
QString translateFormat(const QString &format, const QVariantList &arguments = {});
template <typename... Args>
QString translateFormat(const QString &format, const Args &...arguments)
{
    return translateFormat(format, QVariantList{QVariant::fromValue(arguments)...});
}

// The setting "html" of section "logbooks": entries kept in a history logbook, 0 = no limit.
int logbookHistoryMax();

// "Tavirene - <module> - <current project's name>".
QString moduleCaption(const QString &moduleName);
