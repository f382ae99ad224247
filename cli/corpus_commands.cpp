// tavirene-batch commands of the corpus subsystem: "corpus info" and "convert".
#include "cli/commandtable.h"
#include "corpus/xmldocvx.h"

namespace {

// One line per item, tab-separated, so scripts can read it: "documents", then every field in
// order, then every metadata pair.
int corpusInfo(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() != 1)
        return cliFail(QStringLiteral("usage: corpus info FILE"));
    const QString fileName = args.positional(0);
    TXMLdocvx doc;
    switch (doc.openCorpus(fileName)) {
    case TXMLdocvx::OpenCannotRead:
        return cliFail(QStringLiteral("cannot open %1").arg(fileName));
    case TXMLdocvx::OpenNotCorpus:
        return cliFail(QStringLiteral("%1 is not a corpus XML file (it does not begin with the XML declaration)").arg(fileName));
    default:
        break;
    }
    const int count = doc.indexDocuments();
    doc.closeReader();
    QTextStream &out = cliOut();
    out << "documents\t" << count << '\n';
    for (const QString &field : doc.fields())
        out << "field\t" << field << '\n';
    for (const auto &item : doc.metadata())
        out << "metadata\t" << item.first << '\t' << item.second << '\n';
    out.flush();
    return 0;
}

} // namespace

void addCorpusCommands(CommandTable &table)
{
    table.insert(QStringLiteral("corpus info"),
                 {QStringLiteral("corpus info FILE          document count, fields and metadata of a corpus XML file"),
                  corpusInfo});
}
