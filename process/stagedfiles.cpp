/*
 * Keeps each target path with its ".new" sibling, and a list of paths to delete. Nothing touches
 * the targets until switchAll(), which deletes the marked paths, renames each staged file that
 * exists onto its target and then empties both lists through discard().
 */
#include "process/stagedfiles.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

StagedFiles::~StagedFiles()
{
    discard();
}

QString StagedFiles::stage(const QString &target)
{
    // A target staged twice gets the same path back, so the list holds at most one entry per
    // target.
    for (const Entry &entry : m_entries)
        if (entry.target == target)
            return entry.staged;
    // A staged file left by a killed run is written over.
    const QString staged = target + QStringLiteral(".new");
    m_entries.push_back({ target, staged });
    return staged;
}

void StagedFiles::removeAtSwitch(const QString &target)
{
    m_removals << target;
}

QString StagedFiles::current(const QString &target) const
{
    for (const Entry &entry : m_entries)
        if (entry.target == target && QFile::exists(entry.staged))
            return entry.staged;
    return target;
}

bool StagedFiles::isStaged(const QString &target) const
{
    return current(target) != target;
}

bool StagedFiles::switchAll(QString *error)
{
    for (const QString &target : std::as_const(m_removals))
        QFile::remove(target);
    m_removals.clear();
    bool ok = true;
    for (const Entry &entry : m_entries) {
        // A target that was staged but never written keeps its current file.
        if (!QFile::exists(entry.staged))
            continue;
        // rename() replaces the target in one step; QFile::rename would refuse an existing one.
        if (std::rename(QFile::encodeName(entry.staged).constData(), QFile::encodeName(entry.target).constData()) != 0 && ok) {
            // Only the first failed rename sets ok and error; the later renames still run.
            ok = false;
            if (error)
                *error = entry.target + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    // Any staged file whose rename failed is removed here, so no ".new" file outlives a switch.
    discard();
    return ok;
}

void StagedFiles::discard()
{
    for (const Entry &entry : m_entries)
        QFile::remove(entry.staged);
    m_entries.clear();
    m_removals.clear();
}
