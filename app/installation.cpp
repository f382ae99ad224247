#include "app/installation.h"

QList<TranslationRow> readTranslationSource(const QString &fileName, QStringList *errors)
{
    Q_UNUSED(fileName);
    Q_UNUSED(errors);
    return {};
}

int buildTranslationDatabase(const QString &sourceFolder, const QString &databaseFile, QStringList *errors)
{
    Q_UNUSED(sourceFolder);
    Q_UNUSED(databaseFile);
    Q_UNUSED(errors);
    return 0;
}

QStringList languageLexiconFileNames()
{
    QStringList names;
    for (const char *code : {"FRA", "ENG"})
        for (const char *suffix : {".vxx", "-vide-1.vxx", "-vide-2.vxx"})
            names.append(QLatin1String(code) + QLatin1String(suffix));
    return names;
}

InstallReport installUserData(bool force)
{
    Q_UNUSED(force);
    return {};
}
