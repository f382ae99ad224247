// Result files of a run written beside the files they replace and switched into place together
// once the whole run has gone through: a run that fails, or is killed, leaves the previous
// files as they were.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class StagedFiles
{
public:
    StagedFiles() = default;
    // Files staged and never switched are removed.
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    // The path to write instead of `target`: beside it, under a name no listing of results takes.
    QString stage(const QString &target);
    // `target` is removed when the files are switched.
    void removeAtSwitch(const QString &target);
    // The file that holds `target` as the run sees it: the staged one once there is one.
    QString current(const QString &target) const;
    bool isStaged(const QString &target) const;

    // Renames every staged file onto its target (each rename replaces the target at once) and
    // removes the files marked. False, with the system's message in `error`, when a rename fails.
    bool switchAll(QString *error);
    // Removes the staged files.
    void discard();

private:
    struct Entry
    {
        QString target;
        QString staged;
    };
    std::vector<Entry> m_entries;
    QStringList m_removals;
};
