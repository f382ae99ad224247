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
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return -1;
    return open(&m_file);
}

int TImageReader::open(QIODevice *device)
{
    m_device = device;
    m_buffer.clear();
    m_pos = 0;
    m_sourceDigest.clear();
    qint32 documents = 0;
    if (!readInt(documents) || documents < 0)
        return -1;
    for (qint32 d = 0; d < documents; ++d)
        if (!nextDocument(nullptr, nullptr))
            return -1;
    if (!atEnd() && !readSourceRecord())
        return -1;
    if (!m_device->seek(4))
        return -1;
    m_buffer.clear();
    m_pos = 0;
    return documents;
}

bool TImageReader::readSourceRecord()
{
    constexpr qsizetype size = kSourceMarkerSize + kDigestSize;
    if (!ensure(size) || QByteArrayView(m_buffer).sliced(m_pos, kSourceMarkerSize) != kSourceMarker)
        return false;
    m_sourceDigest = m_buffer.mid(m_pos + kSourceMarkerSize, kDigestSize);
    m_pos += size;
    if (atEnd())
        return true;
    m_sourceDigest.clear();   // more than the record: a damaged file
    return false;
}

bool TImageReader::nextDocument(QStringList *formes, QStringList *references)
{
    qint32 tokens = 0;
    return readInt(tokens) && tokens >= 0 && readStrings(tokens, formes) && readStrings(tokens, references);
}

bool TImageReader::ensure(qsizetype count)
{
    if (m_buffer.size() - m_pos >= count)
        return true;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    m_buffer.append(m_device->read(std::max<qsizetype>(count - m_buffer.size(), 1 << 20)));
    return m_buffer.size() >= count;
}

bool TImageReader::readInt(qint32 &value)
{
    if (!ensure(4))
        return false;
    value = qFromLittleEndian<qint32>(m_buffer.constData() + m_pos);
    m_pos += 4;
    return true;
}

bool TImageReader::nextReferenceBytes(std::vector<QByteArrayView> &references)
{
    references.clear();
    qint32 tokens = 0;
    if (!readInt(tokens) || tokens < 0 || !readStrings(tokens, nullptr))
        return false;
    // The reference forms are brought whole into the buffer first, so that no later read moves
    // the bytes the views point to.
    qsizetype size = 0;
    for (qint32 i = 0; i < tokens; ++i) {
        if (!ensure(size + 1))
            return false;
        size += 1 + static_cast<unsigned char>(m_buffer.constData()[m_pos + size]);
    }
    if (!ensure(size))
        return false;
    references.reserve(tokens);
    const char *bytes = m_buffer.constData() + m_pos;
    for (qsizetype at = 0; at < size;) {
        const qsizetype length = static_cast<unsigned char>(bytes[at]);
        references.emplace_back(bytes + at + 1, length);
        at += 1 + length;
    }
    m_pos += size;
    return true;
}

bool TImageReader::readStrings(qint32 count, QStringList *strings)
{
    if (strings) {
        strings->clear();
        strings->reserve(count);
    }
    for (qint32 i = 0; i < count; ++i) {
        if (!ensure(1))
            return false;
        const qsizetype length = static_cast<unsigned char>(m_buffer[m_pos]);
        if (!ensure(1 + length))
            return false;
        if (strings)
            strings->append(QString::fromUtf8(m_buffer.constData() + m_pos + 1, length));
        m_pos += 1 + length;
    }
    return true;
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
