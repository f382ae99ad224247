#include "extract/extractionimage.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>
#include <openssl/evp.h>

#include "app/feedback.h"
#include "app/fileutil.h"

namespace {

constexpr char kSourceMarker[] = "VXDIMSRC";
constexpr qsizetype kSourceMarkerSize = sizeof kSourceMarker - 1;
constexpr qsizetype kDigestSize = 32;

} // namespace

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
    EVP_DigestUpdate(m_context->sha256, utf8.constData(), size_t(utf8.size()));
    EVP_DigestUpdate(m_context->sha256, length, 4);
}

QByteArray TImageSource::digest() const
{
    // The running context goes on; its copy is finalised.
    Context copy;
    QByteArray result(kDigestSize, Qt::Uninitialized);
    unsigned int size = 0;
    if (!copy.sha256 || EVP_MD_CTX_copy_ex(copy.sha256, m_context->sha256) != 1
        || EVP_DigestFinal_ex(copy.sha256, reinterpret_cast<unsigned char *>(result.data()), &size) != 1
        || size != kDigestSize)
        qFatal("SHA-256 failed");
    return result;
}

void appendImageSourceRecord(QByteArray &out, const QByteArray &digest)
{
    out.append(kSourceMarker, kSourceMarkerSize);
    out.append(digest);
}

int TImageReader::open(const QString &fileName)
{
    m_file.close();
    m_copy.clear();
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = m_file.size();
    const uchar *mapped = size > 0 ? m_file.map(0, size) : nullptr;
    if (!mapped)
        return open(&m_file);
    m_bytes = QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size));
    return checkLayout();
}

int TImageReader::open(QIODevice *device)
{
    m_copy = device->readAll();
    m_bytes = m_copy;
    return checkLayout();
}

// Walks every document once, noting where each begins, then reads the closing record.
int TImageReader::checkLayout()
{
    m_documents.clear();
    m_next = 0;
    m_sourceDigest.clear();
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
    qint32 documents = 0;
    if (!readInt(documents) || documents < 0)
        return -1;
    m_documents.reserve(std::min<qsizetype>(documents, size / 4));
    for (qint32 d = 0; d < documents; ++d) {
        m_documents.push_back(at);
        __builtin_prefetch(bytes + std::min(at + 4096, size - 1));   // the walk waits on each length byte
        qint32 tokens = 0;
        if (!readInt(tokens) || tokens < 0)
            return -1;
        for (qint64 i = 0; i < 2 * qint64(tokens); ++i) {
            if (at >= size)
                return -1;
            at += 1 + static_cast<unsigned char>(bytes[at]);
        }
        if (at > size)
            return -1;
    }
    if (at == size)
        return documents;
    if (size - at != kSourceMarkerSize + kDigestSize || m_bytes.sliced(at, kSourceMarkerSize) != kSourceMarker)
        return -1;   // more than the record: a damaged file
    m_sourceDigest = m_bytes.sliced(at + kSourceMarkerSize).toByteArray();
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
    if (m_next >= qsizetype(m_documents.size()))
        return false;
    const char *const bytes = m_bytes.data();
    const qsizetype at = m_documents[m_next++];
    const qint32 tokens = qFromLittleEndian<qint32>(bytes + at);
    readStrings(bytes, readStrings(bytes, at + 4, tokens, formes), tokens, references);
    return true;
}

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
    return readWholeImage(reader, reader.open(&buffer), image);
}

int readImage(const QString &folder, const QString &fileName)
{
    return readImage(folder, fileName, documentImage(), silentProgress());
}

int readImage(const QString &folder, const QString &fileName, TDocumentImage &image, ProgressSink &progress)
{
    TImageReader reader;
    if (!readWholeImage(reader, reader.open(folder + fileName), image, progress)) {
        image.clear();
        return 0;
    }
    return int(image.size());
}
