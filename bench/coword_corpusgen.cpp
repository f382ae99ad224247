// Writes an annotated corpus for the co-word benchmark: every document lists 3 to 15 distinct
// descriptors (sorted, each closed by ";") drawn with a Zipf-like law, mostly from one topic
// group of 50 descriptors, sometimes from the whole vocabulary.
//   coword_corpusgen OUTPUT.xml DOCUMENTS DESCRIPTORS [SEED]
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>

#include "corpus/xmldocvx.h"

namespace {

// Draws 0..n-1 with probability proportional to 1 / (k + 1)^exponent.
class ZipfDraw
{
public:
    // Builds the running sums of the weights 1 / (k + 1)^exponent, so that entry k is the total
    // weight of ranks 0..k. For example, n = 3 with exponent 1 gives 1, 1.5 and 1.833.
    ZipfDraw(int n, double exponent)
    {
        double sum = 0;
        for (int k = 0; k < n; ++k)
            m_cumulative.push_back(sum += 1.0 / std::pow(k + 1, exponent));
    }
    template<typename Random>
    int operator()(Random &random) const
    {
        // Draws a uniform point under the total weight. The first running sum that reaches that
        // point is the drawn rank. With the sums 1, 1.5 and 1.833, a target of 1.2 falls on rank
        // 1.
        const double target = std::uniform_real_distribution<>(0.0, m_cumulative.back())(random);
        return int(std::lower_bound(m_cumulative.begin(), m_cumulative.end(), target) - m_cumulative.begin());
    }

private:
    std::vector<double> m_cumulative;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: coword_corpusgen OUTPUT.xml DOCUMENTS DESCRIPTORS [SEED]\n");
        return 2;
    }
    const int documents = args[2].toInt();
    // The count is raised to at least one group of 50, so topics below is never zero and topicDraw
    // always has a weight to draw from.
    const int descriptors = std::max(50, args[3].toInt());
    std::mt19937_64 random(args.size() > 4 ? args[4].toULongLong() : 42);
    constexpr int groupSize = 50;
    // Integer division drops the remainder. With 120 descriptors there are 2 topics, and
    // descriptors 100..119 can only come from globalDraw.
    const int topics = descriptors / groupSize;
    const ZipfDraw topicDraw(topics, 0.8);
    const ZipfDraw inTopicDraw(groupSize, 1.1);
    const ZipfDraw globalDraw(descriptors, 1.0);
    std::uniform_int_distribution<> lengthDraw(3, 15);
    std::uniform_real_distribution<> chance(0.0, 1.0);

    QStringList names;
    for (int d = 0; d < descriptors; ++d)
        names << QStringLiteral("sujet%1 terme%2;").arg(d / groupSize).arg(d % groupSize);

    TXMLdocvx corpus;
    corpus.addMetadata(QStringLiteral("Application"), QStringLiteral("coword_corpusgen"));
    corpus.addField(QStringLiteral("AutoNum"));
    corpus.addField(QStringLiteral("titre"));
    corpus.addField(QStringLiteral("index_titre"));
    if (!corpus.createCorpus(args[1])) {
        std::fprintf(stderr, "%s\n", qPrintable(corpus.errorString()));
        return 1;
    }
    for (int doc = 1; doc <= documents; ++doc) {
        const int topic = topicDraw(random);
        const int length = lengthDraw(random);
        // A std::set drops repeated draws and keeps the terms sorted, which gives the distinct,
        // ordered list the field needs.
        std::set<QString> terms;
        // Repeated draws add nothing, so attempts stop at 4 × length. A document can therefore end
        // with fewer than length terms, but the loop always ends.
        for (int attempts = 0; int(terms.size()) < length && attempts < 4 * length; ++attempts) {
            // In 80% of draws the descriptor comes from the document's topic group (topic × 50 +
            // rank in the group). In the rest it comes from the whole vocabulary.
            const int descriptor = chance(random) < 0.8 ? topic * groupSize + inTopicDraw(random) : globalDraw(random);
            terms.insert(names[descriptor]);
        }
        QString field;
        for (const QString &term : terms)
            field += term;
        // The value indices follow the order of addField: 0 is AutoNum, 1 is titre, 2 is
        // index_titre.
        corpus.values()[0] = QString::number(doc);
        corpus.values()[1] = QStringLiteral("document %1").arg(doc);
        corpus.values()[2] = field;
        corpus.writeDocument();
    }
    return corpus.closeCorpus() ? 0 : 1;
}
