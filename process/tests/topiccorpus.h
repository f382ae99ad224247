// The small annotated corpus of the co-word tests, shared by the process and viewer tests: 150
// documents on three topics of five terms, each document holding four of its topic's five
// terms in turn, in the fields "titre", "index_kw" and "index_auteurs".
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/projet.h"
#include "corpus/xmldocvx.h"
#include "process/processrun.h"
#include "tests/support/testsupport.h"

struct TopicCorpusShape
{
    bool upperCase = false;            // ALPHA1 rather than alpha1
    bool loneTermEveryTenth = false;   // every tenth document then holds one term of its own only
    std::function<QString(int document)> authors = [](int document) {
        return QStringLiteral("auteur%1;").arg(document % 4);
    };
    QList<QPair<QString, QString>> metadata;
};

inline bool writeTopicCorpus(const QString &corpusPath, const TopicCorpusShape &shape = {})
{
    TXMLdocvx corpus;
    for (const auto &[name, value] : shape.metadata)
        corpus.addMetadata(name, value);
    corpus.addField(QStringLiteral("titre"));
    corpus.addField(QStringLiteral("index_kw"));
    corpus.addField(QStringLiteral("index_auteurs"));
    if (!corpus.createCorpus(corpusPath))
        return false;
    const QStringList topics = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    for (int d = 0; d < 150; ++d) {
        QStringList terms;
        if (shape.loneTermEveryTenth && d % 10 == 9) {
            terms << QStringLiteral("seul%1").arg(d);
        } else {
            for (int t = 1; t <= 5; ++t)
                if (t != (d / 3) % 5 + 1)   // four of the five terms, in turn
                    terms << topics[d % 3] + QString::number(t);
        }
        QString index = terms.join(u';') + u';';
        corpus.values()[0] = QStringLiteral("document %1").arg(d + 1);
        corpus.values()[1] = shape.upperCase ? index.toUpper() : index;
        corpus.values()[2] = shape.authors(d);
        corpus.writeDocument();
    }
    return corpus.closeCorpus();
}

// A project "essai" with its folder tree under `parentFolder`, made the current project.
inline TProjet makeTopicProject(const QString &parentFolder)
{
    TProjet project;
    project.nom = QStringLiteral("essai");
    project.setFolderRoot(parentFolder + QStringLiteral("essai"));
    createProjectFolders(project.folderRoot);
    setCurrentProject(project);
    return project;
}

// The topic corpus written as "articles.xml" into the project and its field "kw" analysed:
// one run, whose viewer data set "VXV_kw.tavviewer" has the corpus as both its periods.
// False with the run's messages in `failure`.
inline bool analyseTopicCorpus(const TProjet &project, QString *failure = nullptr)
{
    const QString corpusPath = project.folderCorpusXML + QStringLiteral("articles.xml");
    RecordedMessages messages;
    ProcessRunRequest request;
    request.project = project;
    request.corpusPath = corpusPath;
    request.field = QStringLiteral("kw");
    const bool analysed = writeTopicCorpus(corpusPath) && runProcess(request, silentProgress(), messages) == 0;
    if (!analysed && failure)
        *failure = messages.texts.join(u'\n');
    return analysed;
}
