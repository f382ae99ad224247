// The spreadsheet and PDF branches of "tavirene-batch convert": the project's converters run
// with the choices given on the command line instead of the converter windows.
#include "cli/sourceconvert_commands.h"

#include "cli/batchproject.h"


#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "corpus/pdfconvert.h"
#include "corpus/spreadsheetconvert.h"

// Returns the exit code: 2 without the project, 1 when the conversion itself fails, and the value
// of cliFail for option or file errors.
int convertSpreadsheetFromCli(const QString &projectName, const QString &source, const CliArgs &args)
{
    return runGuarded([&] {
        const std::optional<TProjet> project = projectNamed(projectName);
        if (!project)
            return 2;
        // The source name is resolved by projectFilePath against the project's source folder.
        const QString path = projectFilePath(project->folderCorpusSource, source);
        const SpreadsheetSource workbook = openSpreadsheet(path);
        // A workbook that cannot be opened is reported with its path and the reader's error.
        if (!workbook.ok)
            return cliFail(QStringLiteral("%1: %2").arg(path, workbook.error));

        // The conversion starts with every field of the workbook; --fields then narrows that list
        // through chooseFields, which fills in the error text when a name does not match.
        SpreadsheetConversion conversion{path, {}, workbook.fields, args.has(QStringLiteral("autonum"))};
        QString error;
        if (args.has(QStringLiteral("fields")) && !chooseFields(conversion.fields, args.values(QStringLiteral("fields")), error))
            return cliFail(error);
        // With no --out, proposedOutputName derives a name from the source. An empty result from
        // outputPathForAnswer means the answer cannot be used.
        conversion.outputPath = outputPathForAnswer(*project, args.value(QStringLiteral("out"), proposedOutputName(path)));
        if (conversion.outputPath.isEmpty())
            return cliFail(QStringLiteral("--out needs a file name"));

        TerminalProgress progress;
        TerminalMessages messages;
        const int documents = convertSpreadsheet(*project, workbook, conversion, progress, messages);
        // A negative document count marks a failed conversion; the reason is expected through the
        // messages sink.
        if (documents < 0)
            return 1;
        cliOut() << "corpus\t" << conversion.outputPath << '\t' << documents << Qt::endl;
        return 0;
    });
}

// Each source is resolved against the project's source folder. The default output name depends
// only on how many files are given.
int convertPdfFromCli(const QString &projectName, const QStringList &sources, const CliArgs &args)
{
    return runGuarded([&] {
        const std::optional<TProjet> project = projectNamed(projectName);
        if (!project)
            return 2;
        PdfConversionOptions options;
        for (const QString &source : sources)
            options.files << projectFilePath(project->folderCorpusSource, source);
        options.outputPath = outputPathForAnswer(*project, args.value(QStringLiteral("out"), proposedPdfCorpusName(sources.size())));
        if (options.outputPath.isEmpty())
            return cliFail(QStringLiteral("--out needs a file name"));
        const QString pages = args.value(QStringLiteral("pages"), QStringLiteral("all"));
        // "all" leaves pageLimit at its default. Any other value must parse as a whole number that
        // passes the range check below.
        bool pagesOk = pages == u"all";
        if (!pagesOk)
            options.pageLimit = pages.toInt(&pagesOk);
        if (!pagesOk || options.pageLimit < 0 || options.pageLimit > 5)
            return cliFail(QStringLiteral("--pages takes all or 1 to 5"));
        // Only the exact value "on" turns tagged text on; anything else, "ON" included, leaves it
        // off.
        options.taggedText = args.value(QStringLiteral("tagged"), QStringLiteral("off")) == u"on";

        TerminalProgress progress;
        const PdfConversionResult result = extractPdfSet(options, progress);
        // When no corpus was written, the converter's error is printed and nothing goes to stdout.
        if (!result.written)
            return cliFail(result.error);
        // Problems with single files do not stop the run; each one is printed to stderr as a
        // warning.
        for (const QString &error : result.errors)
            cliErr() << "warning: " << error << '\n';
        cliErr().flush();
        // The status and the corpus line are printed even when some files were unreadable, and the
        // document count covers only the files that were read.
        cliOut() << result.status << '\n' << "corpus\t" << options.outputPath << '\t' << result.documentsWritten << Qt::endl;
        // The corpus holds the readable files only: a script must not take that for a full run.
        if (result.filesUnreadable > 0)
            return cliFail(QStringLiteral("%1 of %2 files could not be read; the corpus was written without them")
                               .arg(result.filesUnreadable)
                               .arg(options.files.size()),
                           1);
        return 0;
    });
}
