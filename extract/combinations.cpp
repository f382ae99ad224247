// Keyword combinations of an annotated corpus.
#include "extract/combinations.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "corpus/xmldocvx.h"

namespace {

constexpr int kMinTermDocuments = 2;
const QString kAllWords = QStringLiteral("*** tous ***");

// The terms of one index field value: the texts between ";" (a final ";" assumed), untrimmed,
// each once.
QStringList indexTerms(const QString &value)
{
    QStringList terms;
    for (const QString &term : value.split(QLatin1Char(';')))
        if (!term.isEmpty() && !terms.contains(term))
            terms << term;
    return terms;
}

QString now()
{
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// Forms the subsets; `visit` returns false to stop the forming, and so does this function.
bool formSubsets(const QStringList &terms, qsizetype remaining, int toChoose, const QString &prefix,
                 const std::function<bool(const QString &)> &visit)
{
    if (toChoose == 0)
        return visit(prefix);
    if (remaining < toChoose)
        return true;
    const QString &last = terms[remaining - 1];
    return formSubsets(terms, remaining - 1, toChoose - 1, prefix + last + QLatin1Char(';'), visit)
        && formSubsets(terms, remaining - 1, toChoose, prefix, visit);
}

} // namespace

void TCombinationSettings::chooseMinTerms(int value)
{
    minTerms = value;
    maxTerms = std::max(maxTerms, value);
}

void TCombinationSettings::chooseMaxTerms(int value)
{
    maxTerms = value;
    minTerms = std::min(minTerms, value);
}

int minDocumentsFrom(const QString &typed)
{
    bool ok = false;
    const int value = typed.toInt(&ok);
    return ok && value > 0 ? value : 1;
}

qint64 TCombinaison::probability() const
{
    return qint64(std::nearbyint(score * 1000.0));   // the default rounding: halves to even
}

void sortCombinationRows(QList<TCombinationRow> &rows, int column, bool ascending)
{
    auto less = [column](const TCombinationRow &a, const TCombinationRow &b) {
        switch (column) {
        case 1: return a.combination.taille < b.combination.taille;
        case 2: return a.combination.frequence < b.combination.frequence;
        case 3: return a.combination.probability() < b.combination.probability();
        default: return a.text < b.text;
        }
    };
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const TCombinationRow &a, const TCombinationRow &b) { return less(b, a); });
}

QStringList indexFieldsOf(const QStringList &fields)
{
    QStringList result;
    for (const QString &field : fields)
        if (field.startsWith(QLatin1String("index_")))
            result << field;
    return result;
}

QString combinationPrecheck(const QStringList &values, const QString &fieldName)
{
    for (int d = 0; d < values.size(); ++d)
        if (values[d].isEmpty())
            return QStringLiteral("Error ! the index field \"") + fieldName + QStringLiteral("\" of document #")
                + QString::number(d + 1)
                + QStringLiteral(" is empty (contains no keyword). Impossible to go ahead to compute combinations...")
                + QStringLiteral("\n\nPlease check the indexation log file.");
    return QString();
}

QStringList combinationTexts(const QStringList &terms, int k)
{
    QStringList texts;
    formSubsets(terms, terms.size(), k, QString(), [&texts](const QString &text) {
        texts << text;
        return true;
    });
    return texts;
}

bool TCombinationAnalysis::run(const QStringList &values, const QString &corpusPath,
                               const TCombinationSettings &settings, QStringList &log, ProgressSink &progress)
{
    m_termCounts.clear();
    m_dictionary.clear();
    m_words.clear();
    m_formed = 0;
    auto stage = [&](const QString &label) { progress.status(translateText(label)); };
    // A stop request ends the run at once and keeps no result.
    auto abandon = [&] {
        m_dictionary.clear();
        m_words.clear();
        m_label = translateText(QStringLiteral("Terminé !"));
        return false;
    };
    auto stopped = [&] { return progress.cancelRequested(); };

    log << QStringLiteral("SUPPORT SEMANTIQUE ") + now() + QLatin1Char(' ') + corpusPath;
    stage(QStringLiteral("extraction de tous les mots index"));
    log << QLatin1Char('\t') + QString::number(values.size()) + QStringLiteral(" articles");
    QList<QStringList> documentTerms;
    for (const QString &value : values) {
        documentTerms << indexTerms(value);
        for (const QString &term : std::as_const(documentTerms.last()))
            ++m_termCounts[term];
        if (stopped())
            return abandon();
    }

    stage(QStringLiteral("suppression des mots de faible fréquence"));
    m_termCounts.removeIf([](const auto &entry) { return entry.value() < kMinTermDocuments; });
    log << QStringLiteral("\t*** TOUS LES TERMES INDEX SUPERIEURS AU SEUIL DE FREQUENCE ***");
    log << QStringLiteral("\t\t") + QString::number(m_termCounts.size()) + QStringLiteral(" mots index supérieurs au seuil de fréquence");
    for (auto term = m_termCounts.cbegin(); term != m_termCounts.cend(); ++term)
        log << QStringLiteral("\t\t") + term.key() + QLatin1Char(' ') + QString::number(term.value());

    stage(QStringLiteral("création du tableau des documents"));
    for (QStringList &terms : documentTerms)
        terms.removeIf([this](const QString &term) { return !m_termCounts.contains(term); });

    log << QStringLiteral("\t***  FORMATION DES COMBINAISONS ***");
    log << QStringLiteral("\t\tPmin ") + QString::number(settings.minTerms);
    log << QStringLiteral("\t\tPmax ") + QString::number(settings.maxTerms);
    for (int d = 0; d < documentTerms.size(); ++d) {
        const QStringList &terms = documentTerms[d];
        for (int k = settings.minTerms; k <= settings.maxTerms && k <= terms.size(); ++k) {
            progress.status(translateFormat(QStringLiteral(" Document %d  (Taille=%d) combinaisons de taille %d"), d,
                                            int(terms.size()), k));
            const bool formed = formSubsets(terms, terms.size(), k, QString(), [&](const QString &text) {
                TCombinaison &combination = m_dictionary[text];
                combination.taille = k;
                ++combination.frequence;
                ++m_formed;
                return m_formed % 4096 != 0 || !progress.cancelRequested();
            });
            if (!formed || stopped())
                return abandon();
            log << QStringLiteral("***  COMBINAISONS TAILLE ") + QString::number(k) + QStringLiteral(" DOCUMENT ")
                    + QString::number(d);
        }
    }

    stage(QStringLiteral("Suppression des combinaisons de faible fréquence"));
    log << QStringLiteral("\t\tTotal combinaisons existantes ") + QString::number(m_dictionary.size());
    m_dictionary.removeIf([&](const auto &entry) { return entry.value().frequence < settings.minDocuments; });
    log << QStringLiteral("\t\tTotal combinaisons finales ") + QString::number(m_dictionary.size());
    if (m_dictionary.isEmpty()) {
        m_label = translateFormat(QStringLiteral("Les combinaisons ont toutes une fréquence inférieure à %d"),
                                  settings.minDocuments);
        return false;
    }

    stage(QStringLiteral("Calcul des probabilités des combinaisons..."));
    log << QStringLiteral("\r\nPROBABILITES DES COMBINAISONS") << QStringLiteral("\t\tCombinaisons:");
    QSet<QString> words;
    for (auto entry = m_dictionary.begin(); entry != m_dictionary.end(); ++entry) {
        TCombinaison &combination = entry.value();
        double product = 1;
        for (const QString &term : indexTerms(entry.key())) {
            product *= m_termCounts.value(term);
            words.insert(term);
        }
        combination.score = std::pow(double(combination.frequence), combination.taille) / product;
        log << QStringLiteral("\t\t\t") + entry.key() + QStringLiteral(" T=") + QString::number(combination.taille)
                + QStringLiteral(" F=") + QString::number(combination.frequence) + QStringLiteral(" P=")
                + QString::number(combination.probability());
    }
    stage(QStringLiteral("Ecriture fichier log"));
    for (auto entry = m_dictionary.cbegin(); entry != m_dictionary.cend(); ++entry)
        log << entry.key() + QLatin1Char('\t') + QString::number(entry->taille) + QLatin1Char('\t')
                + QString::number(entry->frequence) + QLatin1Char('\t') + QString::number(entry->probability());
    m_words = QStringList(words.begin(), words.end());
    m_words.sort();
    m_label = translateText(QStringLiteral("Terminé !"));
    return true;
}

QStringList TCombinationAnalysis::wordList() const
{
    return QStringList{kAllWords} + m_words;
}

QList<TCombinationRow> TCombinationAnalysis::rows(const QString &term) const
{
    QList<TCombinationRow> result;
    const bool all = term.isEmpty() || term == kAllWords;
    for (auto entry = m_dictionary.cbegin(); entry != m_dictionary.cend(); ++entry)
        if (all || entry.key().contains(QLatin1Char(';') + term + QLatin1Char(';'))
            || entry.key().startsWith(term + QLatin1Char(';')))
            result << TCombinationRow{entry.key(), entry.value()};
    return result;
}

namespace {

// Appends `text` to a single-byte text file through a temporary file: Windows-1252, unless the
// file was begun in UTF-8 with a byte-order mark (text beyond that code page).
bool appendSingleByteText(const QString &path, const QString &text)
{
    QByteArray existing;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            return false;
        existing = current.readAll();
        current.close();
    }
    QByteArray added;
    if (existing.isEmpty())
        added = encodeSingleByteText(text);
    else if (existing.startsWith("\xEF\xBB\xBF"))
        added = text.toUtf8();
    else
        added = encodeWindows1252(text);
    return writeFileAtomically(path, existing + added);
}

bool writeSingleByteLines(const QString &path, const QStringList &lines)
{
    return writeFileAtomically(path, encodeSingleByteText(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
}

} // namespace

bool runCombinationAnalysis(const QString &corpusPath, const QString &corpusFolder,
                            const TCombinationSettings &settings, TCombinationAnalysis &analysis,
                            ProgressSink &progress, UserMessages &messages)
{
    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk) {
        messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), corpusPath));
        return false;
    }
    const int field = corpus.fieldIndex(settings.indexField);
    QStringList values;
    while (corpus.nextDocument())
        values << corpus.fieldValue(field);
    corpus.closeReader();
    const QString problem = combinationPrecheck(values, settings.indexField);
    if (!problem.isEmpty()) {
        messages.message(UserMessages::Kind::Error, problem);
        return false;
    }
    QStringList log;
    const bool done = analysis.run(values, corpusPath, settings, log, progress);
    writeSingleByteLines(corpusFolder + QStringLiteral("combinaisons.log"), log);
    progress.status(analysis.label());
    return done;
}

bool appendCombinationResults(const QString &corpusFolder, const TCombinationSettings &settings, int wordCount,
                              const QList<TCombinationRow> &rows, UserMessages &messages)
{
    const QString path = corpusFolder + safeFileNameComponent(QStringLiteral("combinaisons_") + settings.indexField + QStringLiteral(".txt"));
    QString text = QStringLiteral("*** ") + settings.indexField + QStringLiteral("\r\n")
        + QStringLiteral("*** C(") + QString::number(settings.minTerms) + QLatin1Char(',')
        + QString::number(settings.maxTerms) + QStringLiteral(")\r\n")
        + QStringLiteral("*** ") + QString::number(wordCount - 1) + QStringLiteral(" items\r\n")
        + QStringLiteral("*** ") + QString::number(rows.size()) + QStringLiteral(" comb.\r\n")
        + QStringLiteral("*** ") + now() + QStringLiteral("\r\n\r\n");
    for (const TCombinationRow &row : rows)
        text += row.text + QLatin1Char('\t') + QString::number(row.combination.taille) + QLatin1Char('\t')
            + QString::number(row.combination.frequence) + QLatin1Char('\t')
            + QString::number(row.combination.probability()) + QStringLiteral("\t\r\n");
    text += QStringLiteral("\r\n") + QString(67, QLatin1Char('*')) + QStringLiteral("\r\n");
    if (!appendSingleByteText(path, text)) {
        messages.message(UserMessages::Kind::Error, QStringLiteral("*** ERREUR ") + path + QStringLiteral(" ***"));
        return false;
    }
    messages.message(UserMessages::Kind::Information, path);
    return true;
}
