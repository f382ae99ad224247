/*
 * Prepares what the window tests need: translations built from the data folder's tab-separated
 * sources, and a project with its folders and copied sources. It also compares results, through
 * corpus text with its dates blanked and a list of controls that lack a caption.
 */
#include "app/ui/tests/windowtestsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/installation.h"
#include "app/vxglobal.h"
#include "tests/support/testsupport.h"

void loadTranslations(int language)
{
    setLanguageFlag(language);
    QList<QPair<QString, QString>> lines;
    const QDir folder(dataFolder() + QStringLiteral("translations"));
    // Files are read in name order, so the table is built the same way on every run.
    for (const QString &name : folder.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        for (const TranslationRow &row : readTranslationSource(folder.filePath(name), nullptr))
            lines.append({row.controle.isEmpty() ? row.fr : row.controle, language == 0 ? row.fr : row.en});
    setTranslationTable(lines);
}

TProjet makeProject(const QString &root)
{
    TProjet project;
    project.nom = QStringLiteral("essai");
    project.setFolderRoot(root);
    EXPECT_TRUE(createProjectFolders(project.folderRoot).isEmpty());
    return project;
}

QString copySource(const TProjet &project, const QString &file)
{
    const QString target = project.folderCorpusSource + QFileInfo(file).fileName();
    // Any earlier copy is removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(file, target)) << file.toStdString();
    return target;
}

QByteArray corpusWithoutDates(const QString &path)
{
    QString text = QString::fromUtf8(readWholeFile(path));
    // Empties each Date or Created element, so that "<Created>x</" becomes "<Created></". The
    // closing tag name stays as it was.
    static const QRegularExpression dates(QStringLiteral("<(Date|Created)>[^<]*</"));
    text.replace(dates, QStringLiteral("<\\1></"));
    return text.toUtf8();
}

QStringList controlsWithoutCaption(const QWidget *window)
{
    QStringList missing;
    // A button with an icon needs no text. Each missing control is reported by its kind and object
    // name.
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // The corner button of a table is Qt's own and has no caption.
        if (button->text().isEmpty() && button->icon().isNull() && !button->inherits("QTableCornerButton"))
            missing << QStringLiteral("button %1").arg(button->objectName());
    }
    for (const QGroupBox *group : window->findChildren<QGroupBox *>()) {
        if (group->title().isEmpty())
            missing << QStringLiteral("group %1").arg(group->objectName());
    }
    return missing;
}
