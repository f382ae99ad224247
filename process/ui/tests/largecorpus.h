// The large analysis of the window tests that check a window goes on repainting while it
// works: long enough that work left on the interface thread would hold the window up.
#pragma once

#include <QSlider>
#include <QString>
#include <QStringList>

#include "app/projet.h"
#include "corpus/xmldocvx.h"
#include "process/ui/mainformprocess.h"

// `documents` documents of 6 to 13 terms drawn from 3,000 in the field "index_kw", the same for
// every call.
inline bool writeLargeCorpus(const QString &path, int documents)
{
    TXMLdocvx corpus;
    corpus.addField(QStringLiteral("titre"));
    corpus.addField(QStringLiteral("index_kw"));
    if (!corpus.createCorpus(path))
        return false;
    quint32 state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (int d = 0; d < documents; ++d) {
        QStringList terms;
        const int count = 6 + int(next() >> 29);
        for (int t = 0; t < count; ++t)
            terms << QStringLiteral("terme%1").arg((next() >> 8) % 3000);
        corpus.values()[0] = QStringLiteral("document %1").arg(d + 1);
        corpus.values()[1] = terms.join(u';') + u';';
        if (!corpus.writeDocument())
            return false;
    }
    return corpus.closeCorpus();
}

// 30,000 such documents written as "grand.xml" into the project and opened in `window`, in
// expert mode with clusters of 3 to 10 terms. The corpus path; empty when it could not be written
// or opened.
inline QString openLargeCorpus(TMainFormProcess &window, const TProjet &project)
{
    const QString path = project.folderCorpusXML + QStringLiteral("grand.xml");
    if (!writeLargeCorpus(path, 30000) || !window.openCorpus(project, path))
        return {};
    window.setMode(ProcessMode::Expert);
    // The maximum first: the minimum never goes above it.
    window.slider(TMainFormProcess::MaxTerms)->setValue(10);
    window.slider(TMainFormProcess::MinTerms)->setValue(3);
    return path;
}
