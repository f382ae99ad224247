// Files and figures derived from the clusters: the clusters file layout, document images and
// cluster documents, the strategic diagram, attraction powers and the merge of periods.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <random>

#include "process/clustersfile.h"
#include "process/cooccurrence.h"
#include "process/periods.h"
#include "process/runreport.h"
#include "process/strategicdiagram.h"

namespace {

TCluster sampleCluster()
{
    TCluster cluster;
    cluster.terms[0] = 5;
    cluster.terms[1] = 7;
    cluster.termCount = 2;
    cluster.minInternalEij = 300;
    cluster.sumInternalEij = 300;
    cluster.internalLinkCount = 1;
    cluster.density = 150;
    cluster.centrality = 5;
    cluster.internalLinks = { { 5, 7, 300 } };
    cluster.externalLinks = { { 5, 9, 4, 0, 2 }, { 7, 11, 3, 0, 0 } };
    cluster.weakSums[0] = 3;
    cluster.weakSums[2] = 4;
    return cluster;
}

TEST(ClustersFile, EntryLayoutIsPackedLittleEndian)
{
    const QByteArray bytes = encodeClusters({ sampleCluster() });
    // n, 2 terms, 5 figures, m, 1 internal link, x, 2 external links of 17 bytes, s1 = 0, s2 = 3 and 3 slots.
    EXPECT_EQ(bytes.size(), 4 + 8 + 20 + 4 + 12 + 4 + 34 + 4 + 4 + 12);
    // Every integer is written as four little-endian bytes: first the term count, then the terms
    // in slot order.
    EXPECT_EQ(bytes.left(12), QByteArray::fromHex("02000000" "05000000" "07000000"));
    // The first external link starts at byte 52, the sum of the 4 + 8 + 20 + 4 + 12 + 4 bytes
    // before it. Its fourth field takes a single byte, so a link spans 17 bytes instead of 20.
    EXPECT_EQ(bytes.mid(52, 17), QByteArray::fromHex("05000000" "09000000" "04000000" "00" "02000000"));
    // The tail holds the strong count 0, the weak count 3 and the weak slots 3, 0, 4. Slots after
    // the last non-zero one are not written, but the zero in slot 1, which lies before it, is.
    EXPECT_EQ(bytes.right(20), QByteArray::fromHex("00000000" "03000000" "03000000" "00000000" "04000000"));

    // Entries carry no file header, so two encodings laid end to end form a two-cluster stream.
    QByteArray two = bytes + encodeClusters({ sampleCluster() });
    const std::vector<TCluster> back = decodeClusters(two);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[1] == sampleCluster());
    // Removing three bytes cuts into the second entry. The decoder keeps the whole first entry and
    // returns it alone rather than failing.
    EXPECT_EQ(decodeClusters(two.chopped(3)).size(), 1u);   // a cut entry is dropped

    // Many clusters of every shape: the entries one after another, each read back whole.
    QRandomGenerator random(11);
    std::vector<TCluster> clusters;
    QByteArray oneByOne;
    for (int k = 0; k < 200; ++k) {
        TCluster cluster;
        // The upper limit of bounded is exclusive, so the term count covers 0 through
        // kClusterSlots, empty and full clusters included.
        cluster.termCount = random.bounded(kClusterSlots + 1);
        for (int32_t slot = 0; slot < cluster.termCount; ++slot)
            cluster.terms[slot] = random.bounded(1, 100000);
        cluster.density = random.bounded(1000);
        cluster.centrality = random.bounded(1000);
        for (int l = random.bounded(30); l > 0; --l)
            cluster.internalLinks.push_back({ random.bounded(100), random.bounded(100), random.bounded(1000) });
        for (int l = random.bounded(60); l > 0; --l)
            cluster.externalLinks.push_back({ random.bounded(100), random.bounded(100), random.bounded(1000),
                                              uint8_t(random.bounded(2)), random.bounded(50) });
        // A random number of slots, possibly none, is filled from the top down with values 0 to 4.
        // Zeros therefore occur both among and after the filled slots, which varies the slot count
        // the encoder writes.
        for (int slot = random.bounded(kLinkSumSlots + 1); slot-- > 0;)
            cluster.strongSums[slot] = random.bounded(5);
        for (int slot = random.bounded(kLinkSumSlots + 1); slot-- > 0;)
            cluster.weakSums[slot] = random.bounded(5);
        clusters.push_back(cluster);
        oneByOne += encodeClusters({ cluster });
    }
    const QByteArray all = encodeClusters(clusters);
    // Encoding the whole vector must equal encoding each cluster alone and concatenating, which
    // holds only if nothing is written once per file.
    EXPECT_EQ(all, oneByOne);
    EXPECT_TRUE(decodeClusters(all) == clusters);
}

// A clusters file edited by hand: values no run writes are refused with the cluster and the
// value named, before any reader sums or subtracts them.
TEST(ClustersFile, ValuesNoRunWritesAreRefusedWithTheirCluster)
{
    // Returns the encoded bytes of the sample cluster after one field has been changed; they
    // become the second entry of a file.
    auto edited = [](std::function<void(TCluster &)> edit) {
        TCluster cluster = sampleCluster();
        edit(cluster);
        return encodeClusters({ cluster });
    };
    // Each case pairs a label, the bytes of the bad entry and the French fragment the error must
    // contain, which names the value read. The term-count case overwrites only the leading count,
    // with 21, and keeps the rest of a valid entry, so that count alone is out of range.
    const struct { const char *name; QByteArray secondEntry; const char *named; } cases[] = {
        { "centrality at the 32-bit limit", edited([](TCluster &c) { c.centrality = std::numeric_limits<int32_t>::max(); }),
          "centralité de 2147483647" },
        { "negative density", edited([](TCluster &c) { c.density = -5; }), "densité de -5" },
        { "density above the bound", edited([](TCluster &c) { c.density = kMaxClusterPosition + 1; }), "densité de 1000000001" },
        { "21 terms", QByteArray::fromHex("15000000") + encodeClusters({ sampleCluster() }).mid(4), "21 termes" },
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.clusters"));
    for (const auto &c : cases) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A valid entry goes first, so the message has to name cluster 2 rather than the first
        // entry of the file.
        out.write(encodeClusters({ sampleCluster() }) + c.secondEntry);
        out.close();
        QString error;
        EXPECT_FALSE(readClustersFile(file, &error)) << c.name;
        EXPECT_TRUE(error.contains(QStringLiteral("cluster 2 : ")) && error.contains(QString::fromUtf8(c.named)))
            << c.name << ": " << error.toStdString();
    }
    // The bound is inclusive: a cluster whose centrality and density both equal
    // kMaxClusterPosition is written and read back unchanged.
    TCluster highest = sampleCluster();
    highest.centrality = highest.density = kMaxClusterPosition;
    ASSERT_TRUE(writeClustersFile(file, { highest }, nullptr));
    const auto back = readClustersFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->front().centrality, kMaxClusterPosition);
}

TEST(DocumentImages, KeepTwoHundredNumbersAndLeaveOutNumbersAboveSixteenBits)
{
    DocumentOccurrences occurrences;
    for (int i = 0; i < 250; ++i)
        occurrences.numbers.push_back(i + 1);
    // The values pushed here, 250 and 253, are where each document's numbers end: the first
    // document owns numbers 0 to 249 and the second 250 to 252.
    occurrences.starts.push_back(250);
    occurrences.numbers.insert(occurrences.numbers.end(), { 70000, 3, 65535 });
    occurrences.starts.push_back(253);
    int64_t leftOut = 0;
    const DocumentImages images = buildDocumentImages(occurrences, &leftOut);
    ASSERT_EQ(images.count(), 2);
    EXPECT_EQ(images.of(0).size(), 200u);
    // 70000 does not fit in 16 bits and is stored as 0, while 65535, the largest 16-bit value, is
    // kept. leftOut counts the one number replaced.
    EXPECT_EQ(std::vector<uint16_t>(images.of(1).begin(), images.of(1).end()), (std::vector<uint16_t>{ 0, 3, 65535 }));
    EXPECT_EQ(leftOut, 1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.dim"));
    ASSERT_TRUE(writeDocumentImageFile(file, images, nullptr));
    // Documents keeping 200 and 3 numbers give 804 bytes, 402 for each of the two documents, so
    // the size follows the document count rather than the numbers kept.
    EXPECT_EQ(QFile(file).size(), 2 * 402);
    const auto back = readDocumentImageFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numbers, images.numbers);
    EXPECT_EQ(back->starts, images.starts);

    // A second write replaces the first and leaves nothing else in the folder; a write that
    // cannot be made says why.
    DocumentImages one;
    one.append(std::vector<uint16_t>{ 9 });
    ASSERT_TRUE(writeDocumentImageFile(file, one, nullptr));
    EXPECT_EQ(readDocumentImageFile(file)->numbers, one.numbers);
    // After the rewrite the folder lists x.dim alone, so no temporary or backup file remains
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{ QStringLiteral("x.dim") });
    QString error;
    // The folder absent was never created, so the write fails and has to fill the error text.
    EXPECT_FALSE(writeDocumentImageFile(dir.filePath(QStringLiteral("absent/x.dim")), images, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The pairwise search over term positions, as written.
std::vector<int32_t> literalClusterDocuments(const TCluster &cluster, const DocumentImages &images)
{
    std::vector<int32_t> list;
    auto holds = [&](int32_t d, int32_t term) {
        const auto image = images.of(d);
        return std::find(image.begin(), image.end(), term) != image.end();
    };
    for (int32_t i = 0; i < cluster.termCount; ++i)
        for (int32_t h = i + 1; h < cluster.termCount; ++h)
            for (int32_t d = 0; d < images.count(); ++d)
                if (holds(d, cluster.terms[i]) && holds(d, cluster.terms[h]))
                    list.push_back(d + 1);
    // Each document number keeps the position where it first appeared, and that order is what
    // clusterDocuments has to reproduce.
    std::vector<int32_t> unique;
    for (int32_t d : list)
        if (std::find(unique.begin(), unique.end(), d) == unique.end())
            unique.push_back(d);
    return unique;
}

TEST(ClusterDocuments, MatchThePairwiseSearchOrder)
{
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        DocumentImages images;
        // Up to 80 documents of up to 8 numbers drawn from 0 to 15, so images often repeat
        // numbers, hold 0 or are empty.
        const int documents = std::uniform_int_distribution<>(0, 80)(random);
        for (int d = 0; d < documents; ++d) {
            std::vector<uint16_t> image(std::uniform_int_distribution<>(0, 8)(random));
            for (uint16_t &number : image)
                number = uint16_t(std::uniform_int_distribution<>(0, 15)(random));
            images.append(image);
        }
        // Shuffling 1 to 15 and taking three blocks of four gives three clusters that share no
        // term.
        std::vector<TCluster> clusters(3);
        std::vector<int32_t> all(15);
        std::iota(all.begin(), all.end(), 1);
        std::shuffle(all.begin(), all.end(), random);
        for (int k = 0; k < 3; ++k) {
            clusters[k].termCount = 4;
            for (int slot = 0; slot < 4; ++slot)
                clusters[k].terms[slot] = all[k * 4 + slot];
        }
        // The whole vectors are compared, so order counts as well as membership.
        const auto documentsPerCluster = clusterDocuments(clusters, images);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(documentsPerCluster[k], literalClusterDocuments(clusters[k], images)) << round << " cluster " << k;
    }
}

TEST(StrategicDiagram, MediansAndQuadrants)
{
    std::vector<TCluster> clusters(3);
    const int32_t positions[3][2] = { { 10, 5 }, { 20, 9 }, { 30, 1 } };
    for (int k = 0; k < 3; ++k) {
        clusters[k].centrality = positions[k][0];
        clusters[k].density = positions[k][1];
    }
    // Centralities 10, 20, 30 give median 20 and densities 5, 9, 1 give median 5. The first
    // cluster sits on the density median, left of the centrality median, and lands in quadrant 2.
    // The third lies right of it and below, and lands in 3.
    const StrategicDiagram diagram = placeClusters(clusters);
    EXPECT_EQ(diagram.medianCentrality, 20);
    EXPECT_EQ(diagram.medianDensity, 5);
    EXPECT_EQ(diagram.quadrants, (std::vector<int>{ 2, 1, 3 }));
    // With an even count the lower of the two middle values is returned: sorted 1, 2, 3, 4 gives
    // 2.
    EXPECT_EQ(integerMedian({ 4, 1, 3, 2 }), 2);
    // These are points around the medians (5, 5). A density above the median gives 1 here. On the
    // density median, a centrality above gives 3, one below gives 2 and a tie gives 4. Below the
    // density median, both centralities tried give 4.
    const struct { int32_t c, d, q; } cases[] = { { 5, 5, 4 }, { 5, 6, 1 }, { 4, 5, 2 }, { 6, 5, 3 }, { 5, 4, 4 }, { 4, 4, 4 }, { 6, 6, 1 } };
    for (const auto &c : cases)
        EXPECT_EQ(quadrantOf(c.c, c.d, 5, 5), c.q) << c.c << "," << c.d;
}

TEST(Attraction, PowersFollowTheQuadrantsOfTheDocuments)
{
    // Entry 0 is left unset, so term numbers index the dictionary directly. Terms 1 to 5 get the
    // texts d1; to d5; and counts 10 − i, from 9 down to 5.
    Dictionary dictionary(6);
    for (int i = 1; i <= 5; ++i)
        dictionary[i] = { QStringLiteral("d%1;").arg(i), 10 - i, 0 };
    dictionary[5].mot = QStringLiteral("xxxx_5;");
    // Cluster 1 {1,2} in quadrant 1, cluster 2 {3,4} without documents; document 3 is noisy.
    std::vector<TCluster> clusters(2);
    clusters[0].termCount = 2; clusters[0].terms = { 1, 2 }; clusters[0].centrality = 9; clusters[0].density = 9;
    clusters[1].termCount = 2; clusters[1].terms = { 3, 4 }; clusters[1].centrality = 1; clusters[1].density = 1;
    const StrategicDiagram diagram = placeClusters(clusters);
    ASSERT_EQ(diagram.quadrants[0], 1);
    DocumentImages images;
    images.append(std::vector<uint16_t>{ 1, 2, 4 });
    images.append(std::vector<uint16_t>{ 1, 2 });
    // Number 0 is what a value left out of an image becomes, so it sets unknownOccurrence.
    // Document 3 lies in no cluster's document list, which makes it noisy.
    images.append(std::vector<uint16_t>{ 3, 5, 0 });
    // The cluster document lists are passed in directly: cluster 1 has documents 1 and 2, and
    // cluster 2 has none.
    const AttractionResult result = computeAttraction(dictionary, clusters, diagram, { { 1, 2 }, {} }, images);
    EXPECT_EQ(result.noisyDocuments, (std::vector<int32_t>{ 3 }));
    EXPECT_TRUE(result.someQuadrantEmpty);
    EXPECT_TRUE(result.unknownOccurrence);
    EXPECT_EQ(result.descriptorsOutsideQuadrants, (std::vector<int32_t>{ 3 }));   // d5 is an "xxxx_" text

    const std::vector<TrendRow> rows = trendRows(result, dictionary);
    ASSERT_EQ(rows.size(), 5u);   // the terms 1 and 2, then 4, 3 and 5 met in the documents
    const auto byDesc = [&](const QString &desc) { return *std::find_if(rows.begin(), rows.end(), [&](auto &r) { return r.desc == desc; }); };
    // Row texts drop the trailing semicolon of the dictionary entry, so d1; is looked up as d1.
    const TrendRow d1 = byDesc(QStringLiteral("d1"));
    // fq counts documents per quadrant: d1 is in both documents of cluster 1, and cluster 1 is in
    // quadrant 1.
    EXPECT_EQ(d1.fq, (std::array<int32_t, 4>{ 2, 0, 0, 0 }));
    EXPECT_EQ(d1.nl1, 1);
    // pq1 = (2/2) * (2/9 + 2/2) / 2; pm = pq1 / 4 + 0.05
    EXPECT_NEAR(d1.pm, (2.0 / 9 + 1) / 2 / 4 + 0.05, 1e-12);
    EXPECT_EQ(d1.quad, QStringLiteral("#1"));
    const TrendRow d3 = byDesc(QStringLiteral("d3"));
    // Term 3 occurs only in the noisy document, so its row has no link, power 0 and quadrant "0".
    EXPECT_EQ(d3.nl1, 0);
    EXPECT_DOUBLE_EQ(d3.pm, 0.0);
    EXPECT_EQ(d3.quad, QStringLiteral("0"));
}

TEST(RunReport, DocumentsHoldTwoTermsAmongUntrimmedPiecesAndItemsComeByCount)
{
    // Values split on semicolons without trimming. "a; b;" yields " b" apart from b, and the x
    // after the last semicolon of "b;c;x" is not counted, which leaves six distinct pieces.
    const std::vector<QString> values { QStringLiteral("a;b;c;"), QStringLiteral("a; b;"), QStringLiteral("b;c;x"),
                                        QStringLiteral("c;"), QStringLiteral("d;e;") };
    const FieldPieces pieces(values);
    EXPECT_EQ(pieces.distinctCount(), 6);   // a, b, c, " b", d, e
    const std::vector<QStringList> terms { { QStringLiteral("a;"), QStringLiteral("b;"), QStringLiteral("c;") },
                                           { QStringLiteral("d;"), QStringLiteral("e;") } };
    // Documents 1 and 3 each hold at least two of a, b and c. Document 2 matches only a, because
    // its " b" is not b, and document 4 holds only c.
    const auto documents = reportClusterDocuments(terms, pieces);
    EXPECT_EQ(documents[0], (std::vector<int32_t>{ 1, 3 }));
    EXPECT_EQ(documents[1], (std::vector<int32_t>{ 5 }));

    const std::vector<ItemCount> items = countFieldItems(pieces, documents[0]);
    ASSERT_EQ(items.size(), 3u);
    // Counts a 1, b 2, c 2 in order of first appearance; the quicksort puts c before b.
    EXPECT_EQ(items[0].item, QStringLiteral("c"));
    EXPECT_EQ(items[1].item, QStringLiteral("b"));
    EXPECT_EQ(items[2].item, QStringLiteral("a"));
    EXPECT_EQ(items[2].count, 1);

    // The report keeps the texts of the first ten only: the same items in the same order.
    QRandomGenerator random(7);
    // 400 documents of up to 11 numbers from 0 to 59 produce many equal counts, where a partial
    // selection could order ties differently from the full sort.
    std::vector<QString> randomValues;
    for (int d = 0; d < 400; ++d) {
        QString value;
        for (int p = random.bounded(12); p > 0; --p)
            value += QString::number(random.bounded(60)) + u';';
        randomValues.push_back(value);
    }
    const FieldPieces many(randomValues);
    for (const std::vector<int32_t> &chosen : { std::vector<int32_t>{ 3, 9 }, std::vector<int32_t>{ 1, 2, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377 } }) {
        const std::vector<ItemCount> all = countFieldItems(many, chosen);
        // The ten most found items must carry the full distinct count and match the first ten of
        // the full list in order and in counts.
        const MostFoundItems first = mostFoundItems(many, chosen, 10);
        EXPECT_EQ(first.distinct, all.size());
        ASSERT_EQ(first.first.size(), std::min<std::size_t>(10, all.size()));
        for (std::size_t i = 0; i < first.first.size(); ++i)
            EXPECT_TRUE(first.first[i].item == all[i].item && first.first[i].count == all[i].count) << i;
    }
}

// Builds one period's trends with the given norm and marks that norm as present.
PeriodTrends period(float norm, std::vector<PeriodTrends::Row> rows)
{
    PeriodTrends trends;
    trends.norm = norm;
    trends.hasNorm = true;
    trends.rows = std::move(rows);
    return trends;
}

TEST(Periods, MergeLinksAndDynamicsFile)
{
    const PeriodTrends first = period(0.5f, { { QStringLiteral("Alpha"), QStringLiteral("#1"), 0.3f }, { QStringLiteral("beta"), QStringLiteral("2"), 0.4f } });
    const PeriodTrends second = period(0.5f, { { QStringLiteral("alpha"), QStringLiteral("3"), 0.3f }, { QStringLiteral("gamma"), QStringLiteral("0"), 0.4f } });
    // Merging a period with itself gives a link of exactly 1.
    const MergedPeriods same = mergePeriods({ first, first });
    EXPECT_FLOAT_EQ(same.links[0], 1.0f);
    // The third period is empty and has norm 0. Alpha and alpha merge under the first spelling
    // met, and that entry gets an empty quadrant for the third period.
    const MergedPeriods merged = mergePeriods({ first, second, period(0.0f, {}) });
    ASSERT_EQ(merged.entries.size(), 3u);
    EXPECT_EQ(merged.entries[0].desc, QStringLiteral("Alpha"));
    EXPECT_EQ(merged.entries[0].quads, (std::vector<QString>{ QStringLiteral("#1"), QStringLiteral("3"), QString() }));
    // Only Alpha is shared between periods 1 and 2, at 0.3 in each: 0.3 × 0.3 = 0.09, divided by
    // 0.5 × 0.5 = 0.25, gives 0.36.
    EXPECT_FLOAT_EQ(merged.links[0], 0.09f / 0.25f);
    EXPECT_EQ(merged.links[1], 0.0f);
    // The link to the zero-norm period comes out as 0, and zeroNorm records that such a period was
    // met.
    EXPECT_TRUE(merged.zeroNorm);
    // Period 1's minimum is the lower of 0.3 and 0.4, while the empty period keeps 1.0e10.
    EXPECT_FLOAT_EQ(merged.minimumPowers[0], 0.3f);
    EXPECT_EQ(merged.minimumPowers[2], 1.0e10f);

    const QStringList names { QStringLiteral("a×kw"), QStringLiteral("b×kw") };
    const MergedPeriods two = mergePeriods({ first, second });
    const QString text = QString::fromLatin1(dynamicsFileBytes(names, two, QStringLiteral("15/12/2026 10:00:00")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 14);   // 10 lines, 3 entries, and the empty piece after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("VXV_kw.csv (réduit) généré par Tavirene le 15/12/2026 10:00:00"));
    EXPECT_EQ(lines[1], QStringLiteral("à partir des fichiers a×kw, b×kw, "));
    // Powers are written multiplied by 1000, so the 0.3 minimum of each period appears as 300.
    EXPECT_EQ(lines[5], QStringLiteral("PA min par pér.;;300;;300;;"));
    // The entry count, 3, comes first and then the period count, 2.
    EXPECT_EQ(lines[6], QStringLiteral("3;2"));
    // The link 0.36 is written with the expansion of its float value, 0.360000014305115.
    EXPECT_EQ(lines[7], QStringLiteral("Liens globaux;;0.360000014305115;;"));
    EXPECT_EQ(lines[8], QStringLiteral("Masques ESV;;"));
    EXPECT_EQ(lines[9], QStringLiteral("Mot;Attribut;T1;P1;T2;P2;"));
    EXPECT_EQ(lines[10], QStringLiteral("Alpha;;#1;300;3;300;"));
    // gamma is absent from period 1, so its first quadrant is empty and its power 0. In period 2
    // its quadrant is "0" and its power 400.
    EXPECT_EQ(lines[12], QStringLiteral("gamma;;;0;0;400;"));
    // The data set file names the dynamics file and then each input numbered from 1, with CR LF
    // ending every line.
    EXPECT_EQ(QString::fromLatin1(dataSetFileBytes(names)),
              QStringLiteral("[Jeu Tavirene Viewer]\r\nvisu=VXV_kw.csv\r\n1=a×kw\r\n2=b×kw\r\n"));
}

// Descriptors merge whatever their letter case, plain ASCII or not, in order of first appearance.
TEST(Periods, DescriptorsMergeWhateverTheirCase)
{
    // @ and [ lie just outside A to Z in ASCII and must stay apart from every letter. é, É, ß and
    // İ carry the case comparison beyond ASCII.
    const QString letters[] = { QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("@"), QStringLiteral("["),
                                QStringLiteral("é"), QStringLiteral("É"), QStringLiteral("ß"), QStringLiteral("İ"), QStringLiteral("Z") };
    QRandomGenerator random(5);
    std::vector<PeriodTrends> periods(3);
    QStringList expected;
    for (PeriodTrends &trends : periods) {
        trends.norm = 1.0f;
        for (int r = 0; r < 300; ++r) {
            QString desc;
            for (int c = random.bounded(1, 4); c > 0; --c)
                desc += letters[random.bounded(int(std::size(letters)))];
            trends.rows.push_back({ desc, QStringLiteral("1"), 0.5f });
            // The expected list uses QString::toLower equality and keeps the first spelling met
            // across all three periods, in that order.
            bool known = false;
            for (const QString &seen : std::as_const(expected))
                known = known || seen.toLower() == desc.toLower();
            if (!known)
                expected << desc;
        }
    }
    const MergedPeriods merged = mergePeriods(periods);
    QStringList found;
    for (const MergedEntry &entry : merged.entries)
        found << entry.desc;
    EXPECT_EQ(found, expected);
}

} // namespace
