/*
 * Writes and reads the image file of a field: a little-endian 32-bit document count, then for each
 * document a 32-bit token count, that many formes and as many references, each a length byte and
 * at most 255 UTF-8 bytes, optionally closed by a marker and a SHA-256 digest of the source
 * values. TImageSource builds that digest from the values it is given. TImageReader maps or copies
 * the file and walks it once in checkLayout to note where each document begins and check every
 * length. That walk can run on a thread while other threads wait for the count it publishes.
 * readWholeImage then pulls the documents in order into a TDocumentImage.
 */
#include "extract/extractionimage.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <openssl/evp.h>

#include "app/feedback.h"
#include "app/fileutil.h"

namespace {

// A file ends either right after its last document or after exactly these 8 marker bytes and the
// 32-byte digest.
constexpr char kSourceMarker[] = "VXDIMSRC";
constexpr qsizetype kSourceMarkerSize = sizeof kSourceMarker - 1;
constexpr qsizetype kDigestSize = 32;

} // namespace

// One image shared by every caller and built on first use; the two-argument readImage fills it.
TDocumentImage &documentImage()
{
    static TDocumentImage image;
    return image;
}

QString imageFileName(const QString &corpusKey, const QString &field)
{
    return safeFileNameComponent(corpusKey + QChar(0x00D7) + field + QStringLiteral(".vxdim"));
}

QByteArray imageStringBytes(QStringView text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= 255)
        return utf8;
    // Step back over continuation bytes so that no character is split.
    qsizetype cut = 255;
    // utf8[cut] is the first byte dropped; while it is a continuation byte, its character began
    // earlier, so the cut moves back to that lead byte. Example: a two-byte character at bytes
    // 254-255 makes byte 255 a continuation, so 254 bytes are kept.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    utf8.truncate(cut);
    return utf8;
}

void appendImageString(QByteArray &out, QStringView text)
{
    const QByteArray bytes = imageStringBytes(text);
    out.append(char(bytes.size()));
    out.append(bytes);
}

void appendImageInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

struct TImageSource::Context
{
    EVP_MD_CTX *sha256 = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(sha256); }
};

TImageSource::TImageSource() : m_context(std::make_unique<Context>())
{
    if (!m_context->sha256 || EVP_DigestInit_ex(m_context->sha256, EVP_sha256(), nullptr) != 1)
        qFatal("SHA-256 is not available");
}

TImageSource::~TImageSource() = default;

void TImageSource::addFieldValue(QStringView value)
{
    addFieldValueUtf8(value.toUtf8());
}

void TImageSource::addFieldValueUtf8(QByteArrayView utf8)
{
    // Each value closed by its length, so that moving text between documents changes the digest.
    char length[4];
    qToLittleEndian(qint32(utf8.size()), length);
    // Example: "ab" then "c" hash as ab,2,c,1, while "a" then "bc" hash as a,1,bc,2.
    EVP_DigestUpdate(m_context->sha256, utf8.constData(), size_t(utf8.size()));
    EVP_DigestUpdate(m_context->sha256, length, 4);
}

QByteArray TImageSource::digest() const
{
    // The running context goes on; its copy is finalised.
    Context copy;
    QByteArray result(kDigestSize, Qt::Uninitialized);
    unsigned int size = 0;
    // copy.sha256 is a fresh context; finalising the copied state there lets digest be called
    // again later, each time covering every value added so far.
    if (!copy.sha256 || EVP_MD_CTX_copy_ex(copy.sha256, m_context->sha256) != 1
        || EVP_DigestFinal_ex(copy.sha256, reinterpret_cast<unsigned char *>(result.data()), &size) != 1
        || size != kDigestSize)
        qFatal("SHA-256 failed");
    return result;
}

void appendImageSourceRecord(QByteArray &out, const QByteArray &digest)
{
    // checkLayout accepts a file only when exactly these 40 bytes follow its last document.
    out.append(kSourceMarker, kSourceMarkerSize);
    out.append(digest);
}

TImageReader::~TImageReader()
{
    // The thread from startOpen still reads m_bytes and writes the reader's state, so it must end
    // first.
    if (m_checking.joinable())
        m_checking.join();
}

bool TImageReader::mapFile(const QString &fileName)
{
    // The previous mapping or copy is dropped first, so m_bytes never points into the file being
    // replaced.
    m_file.close();
    m_copy.clear();
    m_bytes = {};
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = m_file.size();
    // An empty file cannot be mapped; it and a failed mapping fall back to a copy in m_copy. A
    // mapped view stays valid while m_file stays open.
    const uchar *mapped = size > 0 ? m_file.map(0, size) : nullptr;
    if (!mapped) {
        m_copy = m_file.readAll();
        m_bytes = m_copy;
    } else {
        m_bytes = QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size));
    }
    return true;
}

int TImageReader::open(const QString &fileName)
{
    // Gives the document count, or -1 when the file cannot be opened or its layout is wrong.
    return mapFile(fileName) ? checkLayout() : -1;
}

int TImageReader::open(QIODevice *device)
{
    m_copy = device->readAll();
    m_bytes = m_copy;
    return checkLayout();
}

void TImageReader::startOpen(const QString &fileName)
{
    // Reset before anything else, so awaitDocuments never sees the previous file's state.
    m_checked = 0;
    if (!mapFile(fileName)) {
        // Published as ended with no documents, so every waiter wakes with false.
        m_openResult = -1;
        publishChecked(kCheckEnded);
        return;
    }
    // m_openResult is read only after finishOpen or the destructor joins this thread.
    m_checking = std::thread([this] { m_openResult = checkLayout(); });
}

int TImageReader::finishOpen()
{
    if (m_checking.joinable())
        m_checking.join();
    return m_openResult;
}

bool TImageReader::awaitDocuments(int count) const
{
    for (;;) {
        const qint64 state = m_checked.load(std::memory_order_acquire);
        // The low bits count the documents walked, kCheckEnded marks the end. Example: waiting for
        // 3000 with 2048 published sleeps until 3072 or the end; a walk ended at 2500 answers
        // false.
        if ((state & (kCheckEnded - 1)) >= count)
            return true;
        if (state & kCheckEnded)
            return false;
        // Sleeps only while m_checked still equals the state just loaded, so a store between the
        // load and the wait is not missed.
        m_checked.wait(state, std::memory_order_acquire);
    }
}

void TImageReader::publishChecked(qint64 state)
{
    m_checked.store(state, std::memory_order_release);
    m_checked.notify_all();
}

// Walks every document once, noting where each begins, then reads the closing record. The
// documents checked are published as the walk goes.
int TImageReader::checkLayout()
{
    // m_documentCount stays 0 until the whole file passes, so nextDocument yields nothing after a
    // failure.
    m_documentCount = 0;
    m_next = 0;
    m_sourceDigest.clear();
    publishChecked(0);
    const char *const bytes = m_bytes.data();
    const qsizetype size = m_bytes.size();
    qsizetype at = 0;
    auto readInt = [&](qint32 &value) {
        if (size - at < 4)
            return false;
        value = qFromLittleEndian<qint32>(bytes + at);
        at += 4;
        return true;
    };
    // The failure carries the documents walked so far, and waiters for more wake with false.
    auto fail = [&](qint64 checked) {
        publishChecked(kCheckEnded | checked);
        return -1;
    };
    qint32 documents = 0;
    if (!readInt(documents) || documents < 0)
        return fail(0);
    // Every document takes at least 4 bytes: a larger count is found short before it is reached.
    m_documents.reset(new qsizetype[std::min<qsizetype>(documents, size / 4)]);
    constexpr qint32 kDocumentsBetweenReports = 1024;
    for (qint32 d = 0; d < documents; ++d) {
        // Publishing d before document d is walked reports documents 0 to d-1, whose offsets are
        // already stored before this release.
        if (d % kDocumentsBetweenReports == 0)
            publishChecked(d);
        m_documents[d] = at;
        __builtin_prefetch(bytes + std::min(at + 4096, size - 1));   // the walk waits on each length byte
        qint32 tokens = 0;
        if (!readInt(tokens) || tokens < 0)
            return fail(d);
        // Twice the tokens: the formes, then the references; each length byte is read only while
        // at is inside the file.
        for (qint64 i = 0; i < 2 * qint64(tokens); ++i) {
            if (at >= size)
                return fail(d);
            at += 1 + static_cast<unsigned char>(bytes[at]);
        }
        // The last string's length may carry at past the end; that is caught here once per
        // document.
        if (at > size)
            return fail(d);
    }
    const bool recordOk = at == size
        || (size - at == kSourceMarkerSize + kDigestSize && m_bytes.sliced(at, kSourceMarkerSize) == kSourceMarker);
    if (!recordOk)
        return fail(documents);   // more than the record: a damaged file
    if (at < size)
        m_sourceDigest = m_bytes.sliced(at + kSourceMarkerSize).toByteArray();
    m_documentCount = documents;
    publishChecked(kCheckEnded | documents);
    return documents;
}

namespace {

// Reads `count` image strings from `at` on, into `strings` unless it is null; returns where
// they end. The layout was checked when the image was opened.
qsizetype readStrings(const char *bytes, qsizetype at, qint32 count, QStringList *strings)
{
    if (strings) {
        strings->clear();
        strings->reserve(count);
    }
    for (qint32 i = 0; i < count; ++i) {
        const qsizetype length = static_cast<unsigned char>(bytes[at]);
        if (strings)
            strings->append(QString::fromUtf8(bytes + at + 1, length));
        at += 1 + length;
    }
    return at;
}

} // namespace

bool TImageReader::nextDocument(QStringList *formes, QStringList *references)
{
    // Documents come in file order from m_next, which checkLayout resets; either list may be null
    // to skip it.
    if (m_next >= m_documentCount)
        return false;
    const char *const bytes = m_bytes.data();
    const qsizetype at = m_documents[m_next++];
    const qint32 tokens = qFromLittleEndian<qint32>(bytes + at);
    // The formes are read, or only skipped, to find where the references begin.
    readStrings(bytes, readStrings(bytes, at + 4, tokens, formes), tokens, references);
    return true;
}

// Random access by index, without the formes: document must be below the count checked so far. The
// views point into the mapping or m_copy and last until the reader opens another file or is
// destroyed.
void TImageReader::referenceBytes(int document, std::vector<QByteArrayView> &references) const
{
    references.clear();
    const char *const bytes = m_bytes.data();
    const qsizetype at = m_documents[document];
    const qint32 tokens = qFromLittleEndian<qint32>(bytes + at);
    qsizetype from = readStrings(bytes, at + 4, tokens, nullptr);
    references.reserve(tokens);
    for (qint32 i = 0; i < tokens; ++i) {
        const qsizetype length = static_cast<unsigned char>(bytes[from]);
        references.emplace_back(bytes + from + 1, length);
        from += 1 + length;
    }
}

// How many documents are read between two reports of the position.
constexpr int kDocumentsBetweenReports = 2048;

// A negative count from a failed open gives false. Cancellation is checked only every 2048
// documents, and a stop leaves the image partly filled.
static bool readWholeImage(TImageReader &reader, int documents, TDocumentImage &image,
                           ProgressSink &progress = silentProgress())
{
    image.clear();
    if (documents < 0)
        return false;
    progress.setMaximum(documents);
    image.reserve(documents);
    for (int d = 0; d < documents; ++d) {
        if (d % kDocumentsBetweenReports == 0) {
            progress.setPosition(d);
            if (progress.cancelRequested())
                return false;
        }
        TImageDocument document;
        if (!reader.nextDocument(&document.formes, &document.references))
            return false;
        image.append(std::move(document));
    }
    progress.setPosition(documents);
    return true;
}

bool parseImage(QByteArrayView bytes, TDocumentImage &image)
{
    QByteArray data = bytes.toByteArray();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TImageReader reader;
    // reader.open runs before readWholeImage starts and gives it the count or -1.
    return readWholeImage(reader, reader.open(&buffer), image);
}

int readImage(const QString &folder, const QString &fileName)
{
    return readImage(folder, fileName, documentImage(), silentProgress());
}

int readImage(const QString &folder, const QString &fileName, TDocumentImage &image, ProgressSink &progress)
{
    TImageReader reader;
    // A failure or cancellation clears the image and returns 0, the same as an image with no
    // documents.
    if (!readWholeImage(reader, reader.open(folder + fileName), image, progress)) {
        image.clear();
        return 0;
    }
    return int(image.size());
}
