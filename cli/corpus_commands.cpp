// tavirene-batch commands of the corpus subsystem: "corpus info" and "convert".
#include <QFileInfo>
#include <stdexcept>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "cli/sourceconvert_commands.h"
#include "corpus/spreadsheetconvert.h"
#include "corpus/textconvert.h"
#include "corpus/xmldocvx.h"

namespace {

// Shared by the registration of "convert" and by every usage error of text conversion.
const QString ConvertUsage = QStringLiteral(
    "convert PROJECT SOURCE... [--structure delimited|tagged] [--sep tab|comma|semicolon] [--quoted on|off]"
    " [--encoding ANSI|ASCII|UTF8] [--fields NAME[=NEWNAME],...] [--doc-tag TAG --field-tags T1,T2,...]"
    " [--autonum] [--out NAME.xml]");

// A name or value on one line of the info output: backslash, tab and line breaks escaped as in C.
QString oneLineText(const QString &text)
{
    QString escaped;
    // Backslash is escaped too, so each escape reads back one way. For example, a name containing
    // a tab becomes "\t" and cannot add a column or a line.
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        default: escaped += ch;
        }
    }
    return escaped;
}

// One line per item, tab-separated, so scripts can read it: "documents", then every field in
// order, then every metadata pair (names and values escaped by oneLineText).
int corpusInfo(const QStringList &words)
{
    // No flags are declared, so any "--option" here either takes the next word or sets the error.
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() != 1)
        return cliFail(QStringLiteral("usage: corpus info FILE"));
    const QString fileName = args.positional(0);
    TXMLdocvx doc;
    // Other open results fall through; only an unreadable file or a file that is not corpus XML
    // stops before indexing.
    switch (doc.openCorpus(fileName)) {
    case TXMLdocvx::OpenCannotRead:
        return cliFail(QStringLiteral("cannot open %1").arg(fileName));
    case TXMLdocvx::OpenNotCorpus:
        return cliFail(QStringLiteral("%1 is not a corpus XML file (it does not begin with the XML declaration)").arg(fileName));
    default:
        break;
    }
    // The reader is closed once the documents are counted; fields and metadata are then read from
    // doc.
    const int count = doc.indexDocuments();
    doc.closeReader();
    QTextStream &out = cliOut();
    out << "documents\t" << count << '\n';
    for (const QString &field : doc.fields())
        out << "field\t" << oneLineText(field) << '\n';
    for (const auto &item : doc.metadata())
        out << "metadata\t" << oneLineText(item.first) << '\t' << oneLineText(item.second) << '\n';
    out.flush();
    // Damage is reported after the info is printed, with exit code 1, apart from the 2 of unusable
    // input. Scripts still get what could be read.
    if (!doc.damageText().isEmpty())
        return cliFail(doc.damageText(), 1);
    return 0;
}

// Compares only the last suffix, case-insensitively: "Data.XLSX" matches "xlsx", while "a.tar.gz"
// has the suffix "gz".
bool hasExtension(const QString &path, std::initializer_list<const char *> extensions)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const char *extension : extensions) {
        if (suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The choices of the Preformat window, from the command line. False after printing the error.
bool readTextOptions(const CliArgs &args, const QString &source, TextSourceOptions &options, int &exitCode)
{
    const QString structure = args.value(QStringLiteral("structure"), QStringLiteral("delimited"));
    const QString separator = args.value(QStringLiteral("sep"), QStringLiteral("tab"));
    // The default for --quoted depends on the first source, through quotedFieldsByDefault.
    const QString quoted = args.value(QStringLiteral("quoted"), quotedFieldsByDefault(source) ? QStringLiteral("on") : QStringLiteral("off"));
    const QString encoding = args.value(QStringLiteral("encoding"), QStringLiteral("ANSI"));
    const QMap<QString, QChar> separators = {{QStringLiteral("tab"), u'\t'}, {QStringLiteral("comma"), u','}, {QStringLiteral("semicolon"), u';'}};
    QString problem;
    // The checks run in order and only the first problem is reported. The tagged check rejects
    // "--field-tags ," because values drops its empty parts.
    if (structure != QLatin1String("delimited") && structure != QLatin1String("tagged"))
        problem = QStringLiteral("--structure is delimited or tagged");
    else if (!separators.contains(separator))
        problem = QStringLiteral("--sep is tab, comma or semicolon");
    else if (quoted != QLatin1String("on") && quoted != QLatin1String("off"))
        problem = QStringLiteral("--quoted is on or off");
    else if (!parseSourceEncoding(encoding, options.encoding))
        problem = QStringLiteral("--encoding is ANSI, ASCII or UTF8");
    else if (structure == QLatin1String("tagged") && (args.value(QStringLiteral("doc-tag")).isEmpty() || args.values(QStringLiteral("field-tags")).isEmpty()))
        problem = QStringLiteral("a tagged source needs --doc-tag TAG and --field-tags T1,T2,...");
    // cliFail returns 2, which goes back through exitCode since the return value only says whether
    // to go on.
    if (!problem.isEmpty()) {
        exitCode = cliFail(problem + QStringLiteral("\nusage: ") + ConvertUsage);
        return false;
    }
    // options.encoding was already set by parseSourceEncoding during the checks above.
    options.structure = structure == QLatin1String("tagged") ? SourceStructure::Tagged : SourceStructure::Delimited;
    options.separator = separators.value(separator);
    options.quotedFields = quoted == QLatin1String("on");
    options.documentTag = args.value(QStringLiteral("doc-tag"));
    options.fieldTags.clear();
    // Repeated tags are kept once, in first order: "a,b,a" gives a, b.
    for (const QString &tag : args.values(QStringLiteral("field-tags"))) {
        if (!options.fieldTags.contains(tag))
            options.fieldTags << tag;
    }
    return true;
}

// Every text source with the same choices, as the Preformat window converts a selection: the
// first source's columns (all kept, or those of --fields) name the fields of every corpus.
int convertTexts(const TProjet &project, const QStringList &sources, const CliArgs &args)
{
    TextConversion model;
    int exitCode = 0;
    if (!readTextOptions(args, sources.first(), model.options, exitCode))
        return exitCode;
    // --out names a single file, so it is refused with more than one source.
    if (args.has(QStringLiteral("out")) && sources.size() > 1)
        return cliFail(QStringLiteral("--out names one corpus: several sources are each named after their file"));
    model.sourcePath = sources.first();
    // Only the first source is previewed; its columns and options are used for every source.
    const TextPreview preview = loadTextPreview(model.sourcePath, model.options);
    if (!preview.error.isEmpty())
        return cliFail(preview.error);
    if (!preview.convertible)
        return cliFail(QStringLiteral("%1 has fewer than 3 lines: nothing to convert").arg(model.sourcePath));
    // Only a warning: the conversion still reads the text with the encoding chosen.
    if (preview.looksLikeUtf8) {
        cliErr() << "warning: " << model.sourcePath << " looks like UTF-8 text: --encoding UTF8 reads its accents right"
                 << Qt::endl;
    }
    model.fields = preview.fields;
    // Every column is kept first; --fields then narrows or renames them through chooseFields.
    for (TextFieldEntry &entry : model.fields)
        entry.kept = true;
    QString error;
    if (args.has(QStringLiteral("fields")) && !chooseFields(model.fields, args.values(QStringLiteral("fields")), error))
        return cliFail(error);
    model.numbering = args.has(QStringLiteral("autonum"));
    if (args.has(QStringLiteral("out"))) {
        model.outputPath = outputPathForAnswer(project, args.value(QStringLiteral("out")));
        if (model.outputPath.isEmpty())
            return cliFail(QStringLiteral("--out needs a file name"));
    }

    TerminalProgress progress;
    TerminalMessages messages;
    int failures = 0;
    // Each source has its own outcome. A negative document count marks a failed source, and the
    // loop goes on with the others.
    for (const TextSourceOutcome &outcome : convertTextSources(project, model, sources, progress, messages)) {
        if (outcome.documents < 0)
            ++failures;
        else
            cliOut() << "corpus\t" << outcome.outputPath << '\t' << outcome.documents << Qt::endl;
    }
    // Exit code 1 means some source failed, apart from the 2 of usage and setup errors.
    return failures == 0 ? 0 : 1;
}

int convert(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("autonum")});
    // Needs at least the project and one source. The parse error, when there is one, comes before
    // the usage line.
    if (!args.error().isEmpty() || args.positional().size() < 2)
        return cliFail((args.error().isEmpty() ? QString() : args.error() + u'\n') + QStringLiteral("usage: ") + ConvertUsage);
    const QString projectName = args.positional(0);
    const QStringList sources = args.positional().mid(1);
    // Only the first source's extension chooses the converter. "a.txt b.xls" goes to the text
    // path, while "a.ods b.txt" is refused.
    if (hasExtension(sources.first(), {"xls", "xlsx", "ods"})) {
        if (sources.size() != 1)
            return cliFail(QStringLiteral("a spreadsheet is converted alone"));
        return convertSpreadsheetFromCli(projectName, sources.first(), args);
    }
    if (hasExtension(sources.first(), {"pdf"}))
        return convertPdfFromCli(projectName, sources, args);
    // The text path looks the project up inside runGuarded, so engine exceptions become exit code
    // 2.
    return runGuarded([&] {
        const std::optional<TProjet> project = projectNamed(projectName);
        if (!project)
            return 2;
        QStringList paths;
        // Each source is the path as given when it exists, else the file of that name in the
        // project's source folder.
        for (const QString &source : sources)
            paths << projectFilePath(project->folderCorpusSource, source);
        return convertTexts(*project, paths, args);
    });
}

} // namespace

void addCorpusCommands(CommandTable &table)
{
    table.insert(QStringLiteral("corpus info"),
                 {QStringLiteral("corpus info FILE          document count, fields and metadata of a corpus XML file"),
                  corpusInfo});
    // The usage string doubles as the help text of "convert".
    table.insert(QStringLiteral("convert"), {ConvertUsage, convert});
}
