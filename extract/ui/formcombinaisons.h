// The combinations window "Combinaisons les plus probables": on the corpus of the workbench, the
// sets of 2 to 5 index terms that enough documents share, with their counts and scores, a word
// list to narrow them, sorting by column and the save appended to a text file. The search itself
// is the engine's (extract/combinations.h), shared with tavirene-batch.
#pragma once

#include <QWidget>

#include "extract/combinations.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class CombinationRowsModel;
class UserMessages;

class TFormAnnotateCombinaisons : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAnnotateCombinaisons(UserMessages &messages, QWidget *parent = nullptr);
    ~TFormAnnotateCombinaisons() override;

    // The one window of `owner` (created at the first call), opened on a corpus; nullptr when
    // the corpus has no index field (the warning was shown).
    static TFormAnnotateCombinaisons *showFor(QWidget *owner, const QString &corpusPath, const QString &corpusFolder,
                                              UserMessages &messages);

    // Fills the field list with the corpus's index fields; false after the warning "Ce corpus
    // n'a pas encore été annoté" when it has none.
    bool openCorpus(const QString &corpusPath, const QString &corpusFolder);

    // The settings as the controls hold them.
    TCombinationSettings settings() const;
    void chooseMinTerms(int value);
    void chooseMaxTerms(int value);

    // "Analyse"; false when nothing was found, stopped or refused.
    bool analyse();
    // The stop button: the running analysis ends at its next check.
    void requestStop() { m_stopRequested = true; }
    // "Sauve": appends the rows in their shown order to the result file.
    bool saveResults();
    // A click on the word list: the combinations holding the word ("*** tous ***": all).
    void showWord(const QString &word);
    // A click on a column header: sorts by it, each click turning the order round.
    void sortByColumn(int column);

    const TCombinationAnalysis &analysis() const { return m_analysis; }
    // The rows of the results list, in their shown order.
    QList<TCombinationRow> shownRows() const;
    QString statusText() const;
    QString progressText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class WindowProgress;
    void updateButtons();
    void setRunning(bool running);

    UserMessages &m_messages;
    QString m_corpusPath;
    QString m_corpusFolder;
    TCombinationAnalysis m_analysis;
    TCombinationSettings m_analysed;   // the settings of the results shown
    bool m_hasResults = false;
    bool m_running = false;
    bool m_stopRequested = true;
    int m_sortColumn = -1;
    bool m_sortAscending = true;

    QComboBox *m_fields = nullptr;
    QComboBox *m_minTerms = nullptr;
    QComboBox *m_maxTerms = nullptr;
    QLineEdit *m_minDocuments = nullptr;
    QPushButton *m_analyse = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_formedLabel = nullptr;
    QLabel *m_finalLabel = nullptr;
    QProgressBar *m_bar = nullptr;
    QListWidget *m_words = nullptr;
    CombinationRowsModel *m_model = nullptr;
    QTableView *m_results = nullptr;
    QLabel *m_status = nullptr;
};
