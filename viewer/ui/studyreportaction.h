// The dashboard's study report of a viewer data set: a folder chosen in a dialog, the report
// written there in the project's language.
#pragma once

#include <QString>

class QWidget;
class UserMessages;
struct TProjet;

// Writes the report of `dataSetPath` into `folder`, or into the folder chosen in a dialog over
// `parent` when `folder` is empty. Returns the HTML page written; empty when the dialog was
// cancelled or the report could not be written (the reason given as an error).
QString writeStudyReportFromWindow(QWidget *parent, const TProjet &project, const QString &dataSetPath,
                                   UserMessages &messages, QString folder = {});
