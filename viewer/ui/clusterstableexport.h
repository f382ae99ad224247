// The Viewer's export of the clusters table of its open data set: a file chosen in a save
// dialog, whose extension (".csv", ".xlsx", ".ods") gives the format.
#pragma once

#include <QString>

class QWidget;
class TViewerDataSet;
class UserMessages;
struct TProjet;

// Writes the table of every period of `dataSet` to `path`, or to the file chosen in a dialog
// over `parent` when `path` is empty, and names the file to the user. Returns the path
// written; empty when the dialog was cancelled or the table could not be written (the
// reason given as an error).
QString exportViewerClustersTable(QWidget *parent, const TProjet &project, const TViewerDataSet &dataSet,
                                  UserMessages &messages, QString path = {});
