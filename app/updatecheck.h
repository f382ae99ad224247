// The update check: at start at most once every 30 days (the date of the last check is kept
// in section "Update" of the settings file) and on demand. The check itself is switched off
// in this build: it never reaches the network and never finds a newer version.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Whether a check at start is due on `today` (none yet, or the last one 30 days ago or more).
bool updateCheckDue(const QDate &today);
// Runs the check: records the date and returns the newer version's number, if any.
std::optional<QString> checkForNewerVersion(const QString &currentVersion);
