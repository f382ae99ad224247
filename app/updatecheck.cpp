#include "app/updatecheck.h"

#include "app/inifile.h"

namespace {
const QString section = QStringLiteral("Update");
const QString lastCheckKey = QStringLiteral("dernier");
} // namespace

bool updateCheckDue(const QDate &today)
{
    const QDate last = QDate::fromString(readSetting(section, lastCheckKey, QString()), Qt::ISODate);
    return !last.isValid() || last.daysTo(today) >= 30 || last > today;
}

std::optional<QString> checkForNewerVersion(const QString &currentVersion)
{
    Q_UNUSED(currentVersion);
    // The vendor's version server is not contacted: the hook stays, the request is off.
    writeSetting(section, lastCheckKey, QDate::currentDate().toString(Qt::ISODate));
    return std::nullopt;
}
