// Corpus XML files as the corpus reader, extraction and annotation read them: the header, the
// document index, sequential and random reads, copying into a new corpus.
#include "corpus/xmldocvx.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = writeInputFile(data, size, QStringLiteral("corpus.xml"));
    TXMLdocvx corpus;
    if (corpus.openCorpus(path) != TXMLdocvx::OpenOk)
        return 0;
    const int indexed = corpus.indexDocuments();
    for (int i = 0; i < indexed; ++i)
        corpus.readDocumentShared(i);
    corpus.rewind();
    int sequential = 0;
    while (corpus.nextDocument())
        ++sequential;
    requireThat(sequential <= indexed, "a sequential read finds no more documents than the index");

    // Copying every document must give a corpus that reads back with as many documents.
    corpus.rewind();
    TXMLdocvx copy;
    for (const QString &field : corpus.fields())
        copy.addField(field);
    for (const auto &[name, value] : corpus.metadata())
        copy.addMetadata(name, value);
    const QString copyPath = fuzzFolder() + QStringLiteral("copy.xml");
    if (!copy.createCorpus(copyPath))
        return 0;
    int copied = 0;
    while (corpus.copyDocument(copy))
        ++copied;
    corpus.closeReader();
    if (copy.closeCorpus())
        requireThat(readBackDocumentCount(copyPath) == copied, "a copied corpus reads back whole");
    return 0;
}
