// Project archives through the import: every entry is checked and unpacked into a fresh
// folder, "definitions.ini" and the two description files are read and the project registered.
// Nothing may land outside the destination folder.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "app/archive.h"
#include "app/projet.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

namespace {

QStringList entriesUnder(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = writeInputFile(data, size, QStringLiteral("project.zip"));
    const QString outside = fuzzFolder() + QStringLiteral("import/");
    const QString destination = outside + QStringLiteral("project/");
    QDir(outside).removeRecursively();
    QDir().mkpath(outside);

    SilentMessages messages;
    const ArchiveImport import = importProject(archive, destination, silentProgress(), messages);
    if (import.ok)
        deleteProject(import.project.idp);
    for (const QString &entry : entriesUnder(outside))
        requireThat(entry.startsWith(destination) || entry + u'/' == destination,
                    "the import writes nothing outside its destination");
    QDir(outside).removeRecursively();
    return 0;
}
