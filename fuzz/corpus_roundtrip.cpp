// Writing a corpus and reading it back: whatever text the fields hold (tags included), every
// document comes back with the values written. The input is cut at zero bytes into the values
// of three fields, one document per three values.
#include <QList>
#include <QStringList>

#include "corpus/xmldocvx.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

namespace {

// The reader trims values of blanks and control characters (everything up to the space) and a
// corpus holds text, not lone surrogates.
QString storableValue(const QByteArray &bytes)
{
    QString value = QString::fromUtf8(bytes);
    while (!value.isEmpty() && value.back() <= u' ')
        value.chop(1);
    qsizetype start = 0;
    while (start < value.size() && value[start] <= u' ')
        ++start;
    return value.mid(start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> pieces = inputBytes(data, size).split('\0');
    const QStringList fields = {QStringLiteral("title"), QStringLiteral("text"), QStringLiteral("source")};
    QList<QStringList> documents;
    for (qsizetype i = 0; i < pieces.size(); i += fields.size()) {
        QStringList values;
        for (qsizetype f = 0; f < fields.size(); ++f)
            values << storableValue(pieces.value(i + f));
        documents << values;
    }

    const QString path = fuzzFolder() + QStringLiteral("roundtrip.xml");
    TXMLdocvx writer;
    for (const QString &field : fields)
        writer.addField(field);
    writer.addMetadata(QStringLiteral("Source"), storableValue(pieces.value(0)));
    if (!writer.createCorpus(path))
        return 0;
    for (const QStringList &values : documents) {
        writer.values() = values;
        writer.writeDocument();
    }
    if (!writer.closeCorpus())
        return 0;

    TXMLdocvx reader;
    requireThat(reader.openCorpus(path) == TXMLdocvx::OpenOk, "a written corpus opens");
    requireThat(reader.fields() == fields, "the fields read back");
    for (const QStringList &values : documents) {
        requireThat(reader.nextDocument(), "every written document reads back");
        requireThat(reader.values() == values, "every value reads back as written");
    }
    requireThat(!reader.nextDocument(), "no document more than written");
    return 0;
}
