// What the window tests share: a project in a throw-away user folder, the
// translation table loaded from its sources, and corpus bytes compared without the run's date.
#pragma once

#include <QByteArray>
#include <QString>

#include "app/projet.h"

// The translation table as the program loads it (0 French, 1 English).
void loadTranslations(int language);
// A project named "essai" with its folders, rooted in `root`.
TProjet makeProject(const QString &root);
// Copies a file into the project's CorpusSource folder; returns the new path.
QString copySource(const TProjet &project, const QString &file);
// The corpus file with the values of its date metadata ("Date", "Created") blanked, so that
// two runs made in different seconds compare equal.
QByteArray corpusWithoutDates(const QString &path);
// Every button, check box and group box of `window` has a caption.
QStringList controlsWithoutCaption(const class QWidget *window);
