#include "extract/extractionimage.h"

#include <QFile>
#include <QtEndian>

TDocumentImage &documentImage()
{
    static TDocumentImage image;
    return image;
}

QString imageFileName(const QString &corpusKey, const QString &field)
{
    return corpusKey + QChar(0x00D7) + field + QStringLiteral(".vxdim");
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

namespace {

class ImageReader
{
public:
    explicit ImageReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool readInt(qint32 &value)
    {
        if (m_bytes.size() - m_pos < 4)
            return false;
        value = qFromLittleEndian<qint32>(m_bytes.data() + m_pos);
        m_pos += 4;
        return true;
    }
    bool readStrings(qint32 count, QStringList &strings)
    {
        strings.reserve(count);
        for (qint32 i = 0; i < count; ++i) {
            if (m_pos >= m_bytes.size())
                return false;
            const qsizetype length = static_cast<unsigned char>(m_bytes[m_pos++]);
            if (m_bytes.size() - m_pos < length)
                return false;
            strings.append(QString::fromUtf8(m_bytes.sliced(m_pos, length)));
            m_pos += length;
        }
        return true;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

bool parseImage(QByteArrayView bytes, TDocumentImage &image)
{
    image.clear();
    ImageReader reader(bytes);
    qint32 documents = 0;
    if (!reader.readInt(documents) || documents < 0)
        return false;
    for (qint32 d = 0; d < documents; ++d) {
        qint32 tokens = 0;
        TImageDocument document;
        if (!reader.readInt(tokens) || tokens < 0 || !reader.readStrings(tokens, document.formes)
            || !reader.readStrings(tokens, document.references))
            return false;
        image.append(std::move(document));
    }
    return reader.atEnd();
}

int readImage(const QString &folder, const QString &fileName)
{
    TDocumentImage &image = documentImage();
    image.clear();
    QFile file(folder + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    if (!parseImage(file.readAll(), image)) {
        image.clear();
        return 0;
    }
    return int(image.size());
}
