#include "corpus/xmldocvx.h"

#include "app/vxglobal.h"
#include "corpus/filereadbuffer.h"
#include "corpus/textcodec.h"

#include <QBuffer>
#include <QSet>
#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

// The indexing chunk: chunks end on their last '>' so that no tag is ever split between two.
constexpr qsizetype IndexChunk = 8192;
// Written documents are gathered up to this size before each write.
constexpr qsizetype WriteChunk = 1 << 20;

qsizetype findBytes(QByteArrayView haystack, QByteArrayView needle, qsizetype from = 0)
{
    if (needle.isEmpty() || from < 0 || from > haystack.size() || needle.size() > haystack.size() - from)
        return -1;
    // Tags are short and their first byte, '<', is rare in text: a memchr on it, then a compare,
    // runs several times faster than a general substring search. The second byte, compared
    // first, tells most other tags apart without a call.
    const char *const begin = haystack.data();
    const char *const last = begin + haystack.size() - needle.size();
    for (const char *at = begin + from; at <= last; ++at) {
        at = static_cast<const char *>(memchr(at, needle[0], size_t(last - at + 1)));
        if (!at)
            return -1;
        if (needle.size() == 1 || (at[1] == needle[1] && memcmp(at + 2, needle.data() + 2, size_t(needle.size() - 2)) == 0))
            return at - begin;
    }
    return -1;
}

// Trimming drops every character up to the blank (controls included), as all the corpus
// tools do; on UTF-8 bytes this is the same as trimming the decoded text.
QByteArrayView trimBytes(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= ' ')
        --end;
    return bytes.sliced(begin, end - begin);
}

// The text between the first start tag and the first end tag of `text`: empty without an end
// tag; a fragment from the very start when only the start tag is missing.
QByteArrayView valueBetween(QByteArrayView text, QByteArrayView startTag, QByteArrayView endTag)
{
    const qsizetype endAt = findBytes(text, endTag);
    if (endAt < 0)
        return {};
    const qsizetype startAt = findBytes(text, startTag);
    const qsizetype from = startAt >= 0 ? startAt + startTag.size() : 0;
    if (endAt <= from)
        return {};
    return text.sliced(from, endAt - from);
}

// True when decodeUtf8 takes every byte as it stands (no replacement character), so that the
// bytes are also what encoding the decoded text back gives.
bool isPlainUtf8(QByteArrayView bytes)
{
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = in + bytes.size();
    auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    while (in < end) {
        if (end - in >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in, 8);
            if ((chunk & 0x8080808080808080ULL) == 0) {
                in += 8;
                continue;
            }
        }
        const unsigned char lead = *in;
        const qsizetype left = end - in;
        if (lead < 0x80) {
            ++in;
        } else if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && continuation(in[1])) {
            in += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && continuation(in[1]) && continuation(in[2])) {
            const unsigned ch = ((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F);
            if (ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF))
                return false;
            in += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && continuation(in[1]) && continuation(in[2])
                   && continuation(in[3])) {
            const unsigned ch = ((lead & 0x07) << 18) | ((in[1] & 0x3F) << 12) | ((in[2] & 0x3F) << 6) | (in[3] & 0x3F);
            if (ch < 0x10000 || ch > 0x10FFFF)
                return false;
            in += 4;
        } else {
            return false;
        }
    }
    return true;
}

QString textBetween(const QString &text, const QString &startTag, const QString &endTag)
{
    const qsizetype startAt = text.indexOf(startTag);
    const qsizetype endAt = text.indexOf(endTag);
    if (startAt < 0 || endAt < startAt + startTag.size())
        return {};
    return text.mid(startAt + startTag.size(), endAt - startAt - startTag.size());
}

QByteArray openTag(const QString &name)
{
    return '<' + name.toUtf8() + '>';
}

QByteArray closeTag(const QString &name)
{
    return "</" + name.toUtf8() + '>';
}

// True when the tags of element `name` spell out a tag of document `documentName`: such a name
// is a damaged header run into its documents, and written back it would make documents of its own.
bool spellsDocumentTag(const QString &name, const QString &documentName)
{
    const QByteArray start = openTag(name);
    const QByteArray end = closeTag(name);
    const QByteArray documentStart = openTag(documentName);
    const QByteArray documentEnd = closeTag(documentName);
    return start.contains(documentStart) || start.contains(documentEnd) || end.contains(documentStart)
           || end.contains(documentEnd);
}

} // namespace

TXMLdocvx::TXMLdocvx()
    : m_rootName(QStringLiteral("body")), m_documentName(QStringLiteral("article"))
{
    setTags();
}

TXMLdocvx::~TXMLdocvx() = default;

void TXMLdocvx::reset()
{
    m_fields.clear();
    m_values.clear();
    m_fieldStartTags.clear();
    m_fieldEndTags.clear();
    m_fieldNames.clear();
    m_fieldNamesAreSimple = true;
    m_decodedFields.clear();
    m_valueBytes.clear();
    m_metadata.clear();
    m_offsets.clear();
    m_damage = {};
    m_stoppedAtDamage = false;
    m_reader.reset();
    m_writer.reset();
    m_writeBuffer.clear();
}

void TXMLdocvx::addField(const QString &name)
{
    m_fields << name;
    m_fieldStartTags << openTag(name);
    m_fieldEndTags << closeTag(name);
    m_fieldNames << name.toUtf8();
    m_fieldNamesAreSimple = m_fieldNamesAreSimple && !name.contains(QLatin1Char('>'));
    m_fieldTagsAreDistinct = false;   // known again when the tags are set
    m_values.resize(m_fields.size());
}

void TXMLdocvx::addMetadata(const QString &name, const QString &value)
{
    m_metadata.append({name, value});
}

QString TXMLdocvx::fieldValue(int index) const
{
    return index >= 0 && index < m_fields.size() ? m_values.value(index) : QString();
}

QString TXMLdocvx::getMetadata(const QString &name) const
{
    for (qsizetype i = m_metadata.size() - 1; i >= 0; --i) {
        if (m_metadata[i].first == name)
            return m_metadata[i].second;
    }
    return {};
}

int TXMLdocvx::fieldIndex(const QString &name) const
{
    return int(m_fields.lastIndexOf(name));
}

void TXMLdocvx::setTags()
{
    m_startTag = openTag(m_documentName);
    m_endTag = closeTag(m_documentName);
    QList<QByteArray> names = m_fieldNames;
    names << m_documentName.toUtf8();
    const QSet<QByteArray> distinct(names.cbegin(), names.cend());
    m_fieldTagsAreDistinct = m_fieldNamesAreSimple && distinct.size() == names.size();
    for (const auto &item : std::as_const(m_metadata))
        names << item.first.toUtf8();
    m_escaper.setNames(std::move(names));
}

int TXMLdocvx::openCorpus(const QString &fileName)
{
    m_writer.reset();
    m_reader = std::make_unique<FileReadBuffer>();
    if (!m_reader->open(fileName)) {
        m_reader.reset();
        return OpenCannotRead;
    }
    m_sourceBytes = QByteArray();
    return openReader(fileName);
}

int TXMLdocvx::openCorpusBytes(const QByteArray &bytes)
{
    m_writer.reset();
    m_reader = std::make_unique<FileReadBuffer>();
    m_reader->openBytes(bytes);
    m_sourceBytes = bytes.isNull() ? QByteArray("") : bytes;   // not null: marks a corpus in memory
    return openReader(QString());
}

int TXMLdocvx::openReader(const QString &fileName)
{
    const QByteArrayView headerBytes = m_reader->ensure(HeaderLimit);
    // Checked on the bytes: decoding would silently drop a byte-order mark, which must refuse.
    if (!headerBytes.startsWith(QByteArrayView(Declaration))) {
        m_reader.reset();
        return OpenNotCorpus;
    }
    m_fileName = fileName;
    m_documentsTaken = 0;
    m_damage = {};
    m_stoppedAtDamage = false;
    parseHeader(QString::fromUtf8(headerBytes));
    const qsizetype first = findBytes(headerBytes, m_startTag);
    m_reader->advance(qMax<qsizetype>(first, 0));
    return OpenOk;
}

void TXMLdocvx::parseHeader(const QString &header)
{
    const QLatin1String doctype("<!DOCTYPE");
    const qsizetype doctypeAt = header.indexOf(doctype);
    if (doctypeAt >= 0) {
        const qsizetype bracket = header.indexOf(QLatin1Char('['), doctypeAt);
        if (bracket >= 0)
            m_rootName = header.mid(doctypeAt + doctype.size(), bracket - doctypeAt - doctype.size()).trimmed();
    }

    // Metadata names: the comma-closed names before the document group "(article)+".
    const QString rootElement = QLatin1String("<!ELEMENT ") + m_rootName + QLatin1String(" (");
    qsizetype at = header.indexOf(rootElement);
    QStringList metadataNames;
    if (at >= 0) {
        at += rootElement.size();
        for (;;) {
            const qsizetype comma = header.indexOf(QLatin1Char(','), at);
            const qsizetype close = header.indexOf(QLatin1Char(')'), at);
            const qsizetype open = header.indexOf(QLatin1Char('('), at);
            if (comma < 0 || (close >= 0 && close < comma) || (open >= 0 && open < comma))
                break;
            metadataNames << header.mid(at, comma - at).trimmed();
            at = comma + 1;
        }
    }
    const qsizetype groupEnd = header.indexOf(QLatin1String(")+)>"));
    if (groupEnd >= 0) {
        const qsizetype groupStart = header.lastIndexOf(QLatin1Char('('), groupEnd);
        if (groupStart >= 0)
            m_documentName = header.mid(groupStart + 1, groupEnd - groupStart - 1).trimmed();
    }

    const qsizetype firstMetadata = m_metadata.size();
    for (const QString &name : std::as_const(metadataNames)) {
        if (!spellsDocumentTag(name, m_documentName)) {
            addMetadata(name, textBetween(header, QLatin1Char('<') + name + QLatin1Char('>'),
                                          QLatin1String("</") + name + QLatin1Char('>')));
        }
    }

    const QString documentElement = QLatin1String("<!ELEMENT ") + m_documentName + QLatin1String(" (");
    at = header.indexOf(documentElement);
    if (at >= 0) {
        at += documentElement.size();
        const qsizetype close = header.indexOf(QLatin1Char(')'), at);
        const QString names = header.mid(at, close < 0 ? -1 : close - at);
        if (!names.trimmed().isEmpty()) {
            for (const QString &field : names.split(QLatin1Char(','))) {
                const QString name = field.trimmed();
                if (!spellsDocumentTag(name, m_documentName))
                    addField(name);
            }
        }
    }
    m_values.resize(m_fields.size());

    // Every name is known now: the metadata values can be unescaped.
    setTags();
    for (qsizetype i = firstMetadata; i < m_metadata.size(); ++i) {
        QString &value = m_metadata[i].second;
        if (value.contains(QLatin1Char('&'))) {
            const QByteArray bytes = value.toUtf8();
            value = QString::fromUtf8(m_escaper.unescaped(bytes, m_unescaped));
        }
    }
}

void TXMLdocvx::rewind()
{
    m_valueBytes.clear();
    if (!m_reader)
        return;
    m_documentsTaken = 0;
    m_damage = {};
    m_stoppedAtDamage = false;
    m_reader->seek(0);
    const qsizetype first = findBytes(m_reader->ensure(RewindLimit), m_startTag);
    m_reader->advance(qMax<qsizetype>(first, 0));
}

int TXMLdocvx::indexDocuments()
{
    m_offsets.clear();
    m_documentCount = 0;
    if (!m_reader)
        return 0;
    rewind();
    for (;;) {
        const QByteArrayView chunk = m_reader->ensure(IndexChunk);
        if (chunk.isEmpty())
            break;
        const void *lastClose = memrchr(chunk.data(), '>', size_t(chunk.size()));
        if (!lastClose) {
            m_reader->advance(chunk.size());
            continue;
        }
        const QByteArrayView cut = chunk.first(static_cast<const char *>(lastClose) - chunk.data() + 1);
        for (qsizetype hit = findBytes(cut, m_startTag); hit >= 0; hit = findBytes(cut, m_startTag, hit + 1))
            m_offsets << m_reader->position() + hit;
        m_reader->advance(cut.size());
    }
    m_documentCount = int(m_offsets.size());

    // Say now which document is damaged rather than when it is read: one spanning more than
    // the limit, or a last one that never closes.
    for (qsizetype i = 0; i < m_offsets.size(); ++i) {
        const qint64 end = i + 1 < m_offsets.size() ? m_offsets[i + 1] : m_reader->fileSize();
        if (!documentFits(int(i), end - m_offsets[i]))
            break;
    }
    if (m_documentCount > 0 && m_damage.number == 0) {
        m_reader->seek(m_offsets.last());
        m_documentsTaken = m_documentCount - 1;
        takeDocument();
    }
    m_reader->seek(m_reader->fileSize());
    return m_documentCount;
}

// The next document's bytes, up to and including its end tag, and the position past them;
// empty at the end of the file, or when the document is damaged: no end tag follows, or none
// within DocumentLimit bytes. A damaged document is noted and ends the reading.
QByteArrayView TXMLdocvx::takeDocument()
{
    m_valueBytes.clear();   // views of the document taken before
    if (!m_reader || m_stoppedAtDamage)
        return {};
    if (!moveToStartTag())
        return {};   // past the last document only the root's end tag is left
    const qint64 start = m_reader->position();
    qsizetype searchFrom = 0;
    qsizetype endAt;
    while ((endAt = findBytes(m_reader->available(), m_endTag, searchFrom)) < 0) {
        const QByteArrayView rest = m_reader->available();
        const bool tooLarge = rest.size() > DocumentLimit;
        if (tooLarge || !m_reader->readMore()) {
            noteDamage(m_documentsTaken + 1, start, tooLarge ? Damage::TooLarge : Damage::Unclosed);
            m_stoppedAtDamage = true;
            m_reader->advance(m_reader->available().size());
            return {};
        }
        searchFrom = qMax<qsizetype>(0, rest.size() - m_endTag.size() + 1);
    }
    const QByteArrayView document = m_reader->available().first(endAt + m_endTag.size());
    m_reader->advance(document.size());   // the bytes stay in the buffer until the next read
    ++m_documentsTaken;
    return document;
}

// Moves to the next document start tag; false, with the rest of the file passed, when none is
// left. A document begins at its start tag, as for indexing: the bytes before it belong to no
// document, even where a damaged file has an end tag among them.
bool TXMLdocvx::moveToStartTag()
{
    for (;;) {
        const QByteArrayView rest = m_reader->available();
        const qsizetype at = findBytes(rest, m_startTag);
        if (at >= 0) {
            m_reader->advance(at);
            return true;
        }
        // The last bytes may be the beginning of a start tag that the next block completes.
        m_reader->advance(qMax<qsizetype>(0, rest.size() - m_startTag.size() + 1));
        if (!m_reader->readMore()) {
            m_reader->advance(m_reader->available().size());
            return false;
        }
    }
}

void TXMLdocvx::noteDamage(int number, qint64 offset, Damage::Kind kind)
{
    if (m_damage.number == 0)
        m_damage = {number, offset, kind};
}

// False, noting the damage, when document `index` is too large to be read.
bool TXMLdocvx::documentFits(int index, qint64 size)
{
    if (size <= DocumentLimit)
        return true;
    noteDamage(index + 1, m_offsets.value(index), Damage::TooLarge);
    return false;
}

void TXMLdocvx::noteIfUnclosed(int index, QByteArrayView bytes)
{
    if (findBytes(bytes, m_endTag) < 0 && !trimBytes(bytes).isEmpty())
        noteDamage(index + 1, m_offsets.value(index), Damage::Unclosed);
}

QString TXMLdocvx::damageText() const
{
    if (m_damage.number == 0)
        return {};
    const QString where = formatText(QStringLiteral("%.0n"), {m_damage.number});
    const QString offset = formatText(QStringLiteral("%.0n"), {m_damage.offset});
    if (m_damage.kind == Damage::TooLarge)
        return translateFormat(QStringLiteral("Corpus endommagé : le document %s (octet %s) dépasse %d Mo sans se fermer."),
                               where, offset, int(DocumentLimit >> 20));
    return translateFormat(QStringLiteral("Corpus endommagé : le document %s (octet %s) ne se ferme pas."), where, offset);
}

bool TXMLdocvx::nextDocument()
{
    return fillFromDocument(takeDocument());
}

void TXMLdocvx::readOnlyFields(const QList<int> &fieldIndexes)
{
    m_decodedFields.clear();
    if (fieldIndexes.isEmpty())
        return;
    m_decodedFields.fill(false, m_fields.size());
    for (int index : fieldIndexes)
        if (index >= 0 && index < m_decodedFields.size())
            m_decodedFields[index] = true;
}

bool TXMLdocvx::skipDocument()
{
    return !trimBytes(takeDocument()).isEmpty();
}

bool TXMLdocvx::copyDocument(TXMLdocvx &target)
{
    return copyDocument(target, -1, {});
}

bool TXMLdocvx::copyDocument(TXMLdocvx &target, int replacedField, QByteArrayView replacement)
{
    const QByteArrayView text = trimBytes(takeDocument());
    if (text.isEmpty())
        return false;
    // Kept for copiedValueUtf8: the buffer holds the bytes until the next read.
    const bool plainValues = findPlainValues(text);
    if (!plainValues)
        findValueBytes(text);
    m_valueBytesArePlain = plainValues;
    if (target.m_writer && target.m_error.isEmpty())
        appendCopy(target, replacedField, replacement, plainValues);
    return true;
}

namespace {

// Where the first '<' or '&' from `at` on lies (`end` when none), and whether a byte before it
// is not ASCII; eight bytes at a time.
const char *findMarkup(const char *at, const char *end, bool &nonAscii)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto holdsByte = [](std::uint64_t chunk, unsigned char byte) {
        const std::uint64_t v = chunk ^ (ones * byte);
        return ((v - ones) & ~v & highs) != 0;
    };
    std::uint64_t high = 0;
    for (std::uint64_t chunk; end - at >= 8; at += 8) {
        std::memcpy(&chunk, at, 8);
        if (holdsByte(chunk, '<') || holdsByte(chunk, '&'))
            break;
        high |= chunk & highs;
    }
    for (; at < end && *at != '<' && *at != '&'; ++at)
        high |= static_cast<unsigned char>(*at) & 0x80;
    nonAscii = high != 0;
    return at;
}

} // namespace

// The values of a trimmed document laid out as writeDocument lays one out (each field once, in
// order, on a line of its own) whose values read as they stand: no '<', no '&', valid UTF-8,
// trimmed. They are then the values reading finds, and a copy writes them as they are. False
// for any other document, which takes the general search.
bool TXMLdocvx::findPlainValues(QByteArrayView text)
{
    if (!m_fieldTagsAreDistinct || !text.startsWith(m_startTag) || !text.endsWith(m_endTag))
        return false;
    const char *at = text.data() + m_startTag.size();
    const char *const end = text.data() + text.size() - m_endTag.size();
    m_valueBytes.resize(m_fields.size());
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const QByteArrayView startTag = m_fieldStartTags[i];
        const QByteArrayView endTag = m_fieldEndTags[i];
        if (end - at <= startTag.size() || *at != '\n' || !QByteArrayView(at + 1, startTag.size()).startsWith(startTag))
            return false;
        at += 1 + startTag.size();
        bool nonAscii = false;
        const char *const valueEnd = findMarkup(at, end, nonAscii);
        if (end - valueEnd < endTag.size() || QByteArrayView(valueEnd, endTag.size()) != endTag)
            return false;
        const QByteArrayView value(at, valueEnd - at);
        if (!value.isEmpty() && (static_cast<unsigned char>(value.front()) <= ' ' || static_cast<unsigned char>(value.back()) <= ' '))
            return false;
        if (nonAscii && !isPlainUtf8(value))
            return false;
        m_valueBytes[i] = value;
        at = valueEnd + endTag.size();
    }
    return at == end;
}

void TXMLdocvx::appendCopy(TXMLdocvx &target, int replacedField, QByteArrayView replacement, bool plainValues)
{
    QByteArray &out = target.m_writeBuffer;
    bool nonAscii = false;
    if (plainValues && findMarkup(replacement.begin(), replacement.end(), nonAscii) == replacement.end()) {
        // Nothing to escape: the pieces are gathered, then copied at once, which costs less
        // than appending them one by one.
        std::vector<QByteArrayView> &pieces = m_copyPieces;
        pieces.clear();
        pieces.push_back("\n");
        pieces.push_back(target.m_startTag);
        for (qsizetype i = 0; i < target.m_fields.size(); ++i) {
            pieces.push_back("\n");
            pieces.push_back(target.m_fieldStartTags[i]);
            if (i == replacedField)
                pieces.push_back(replacement);
            else if (i < m_valueBytes.size())
                pieces.push_back(m_valueBytes[i]);
            pieces.push_back(target.m_fieldEndTags[i]);
        }
        pieces.push_back(target.m_endTag);
        qsizetype size = 0;
        for (QByteArrayView piece : pieces)
            size += piece.size();
        const qsizetype from = out.size();
        out.resize(from + size);
        char *to = out.data() + from;
        for (QByteArrayView piece : pieces) {
            std::memcpy(to, piece.data(), size_t(piece.size()));
            to += piece.size();
        }
        target.writeBytes({});
        return;
    }
    out += '\n';
    out += target.m_startTag;
    for (qsizetype i = 0; i < target.m_fields.size(); ++i) {
        out += '\n';
        out += target.m_fieldStartTags[i];
        if (i == replacedField) {
            target.m_escaper.appendEscaped(out, replacement);
        } else if (i < m_valueBytes.size() && plainValues) {
            out += m_valueBytes[i];   // no '<': no tag of the target's to escape
        } else if (i < m_valueBytes.size()) {
            // The value as reading gives it, escaped for the target's tags.
            const QByteArrayView value = m_escaper.unescaped(m_valueBytes[i], m_unescaped);
            if (isPlainUtf8(value))
                target.m_escaper.appendEscaped(out, value);
            else
                target.m_escaper.appendEscaped(out, decodeUtf8(value).toUtf8());
        }
        out += target.m_fieldEndTags[i];
    }
    out += target.m_endTag;
    target.writeBytes({});
}

QByteArrayView TXMLdocvx::copiedValueUtf8(int index)
{
    if (index < 0 || index >= m_valueBytes.size())
        return {};
    if (m_valueBytesArePlain)
        return m_valueBytes[index];
    const QByteArrayView value = m_escaper.unescaped(m_valueBytes[index], m_copiedValue);
    if (isPlainUtf8(value))
        return value;
    m_copiedValue = decodeUtf8(value).toUtf8();
    return m_copiedValue;
}

// The first start and end tag of every field, found in one pass over the tags of the document
// instead of two searches of the whole text per field. Exact as long as no field name holds a
// '>' (a tag is then the text from a '<' to the next '>'); such names take the plain searches.
bool TXMLdocvx::findFieldTags(QByteArrayView text, QList<qsizetype> &starts, QList<qsizetype> &ends) const
{
    if (!m_fieldNamesAreSimple)
        return false;
    const qsizetype count = m_fields.size();
    starts.fill(-1, count);
    ends.fill(-1, count);
    qsizetype missing = 2 * count;
    const char *begin = text.data();
    const char *end = begin + text.size();
    for (const char *open = begin; missing > 0 && open < end;) {
        open = static_cast<const char *>(memchr(open, '<', size_t(end - open)));
        if (!open)
            break;
        const char *close = static_cast<const char *>(memchr(open + 1, '>', size_t(end - open - 1)));
        if (!close)
            break;
        const bool isEnd = open[1] == '/';
        const QByteArrayView name(open + 1 + isEnd, close - open - 1 - isEnd);
        for (qsizetype i = 0; i < count; ++i) {
            qsizetype &found = isEnd ? ends[i] : starts[i];
            if (found < 0 && m_fieldNames[i] == name) {
                found = open - begin;
                --missing;
            }
        }
        ++open;
    }
    return true;
}

// The trimmed value of every field of a trimmed document into m_valueBytes: the text between
// the field's first start tag (or the document's start) and its first end tag.
void TXMLdocvx::findValueBytes(QByteArrayView text)
{
    m_valueBytes.resize(m_fields.size());
    QList<qsizetype> &starts = m_tagStarts;
    QList<qsizetype> &ends = m_tagEnds;
    if (!findFieldTags(text, starts, ends)) {
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            m_valueBytes[i] = trimBytes(valueBetween(text, m_fieldStartTags[i], m_fieldEndTags[i]));
        return;
    }
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const qsizetype from = starts[i] >= 0 ? starts[i] + m_fieldStartTags[i].size() : 0;
        m_valueBytes[i] = trimBytes(ends[i] > from ? text.sliced(from, ends[i] - from) : QByteArrayView());
    }
}

bool TXMLdocvx::fillFromDocument(QByteArrayView document)
{
    const QByteArrayView text = trimBytes(document);
    if (text.isEmpty())
        return false;
    m_values.resize(m_fields.size());
    findValueBytes(text);
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_decodedFields.isEmpty() || m_decodedFields.value(i))
            m_values[i] = decodeUtf8(m_escaper.unescaped(m_valueBytes[i], m_unescaped));
        else
            m_values[i].clear();
    }
    m_valueBytes.clear();   // the views point into a buffer that moves on
    return true;
}

// The bytes of document `index`; false when out of range or unreadable. A document too large
// to be read gives no bytes (and is noted as damaged).
bool TXMLdocvx::readDocumentBytes(QIODevice &file, int index, QByteArray &bytes)
{
    if (index < 0 || index >= m_offsets.size())
        return false;
    const qint64 from = m_offsets[index];
    const qint64 to = index + 1 < m_offsets.size() ? m_offsets[index + 1] : file.size();
    if (!file.seek(from))
        return false;
    bytes.clear();
    if (documentFits(index, to - from))
        bytes = file.read(qMax<qint64>(to - from, 0));
    noteIfUnclosed(index, bytes);
    return true;
}

void TXMLdocvx::readDocument(int index)
{
    m_reader.reset();
    QFile file(m_fileName);
    QBuffer memory(&m_sourceBytes);
    QIODevice &source = m_sourceBytes.isNull() ? static_cast<QIODevice &>(file) : memory;
    QByteArray bytes;
    if (!source.open(QIODevice::ReadOnly) || !readDocumentBytes(source, index, bytes))
        return;
    source.close();
    if (!fillFromDocument(bytes)) {
        for (QString &value : m_values)
            value.clear();
    }
}

void TXMLdocvx::readDocumentShared(int index)
{
    if (!m_reader || index < 0 || index >= m_offsets.size())
        return;
    const qint64 from = m_offsets[index];
    const qint64 to = index + 1 < m_offsets.size() ? m_offsets[index + 1] : m_reader->fileSize();
    if (!documentFits(index, to - from)) {
        for (QString &value : m_values)
            value.clear();
        return;
    }
    m_reader->seek(from);
    const QByteArrayView document = m_reader->ensure(qsizetype(qMax<qint64>(to - from, 0)));
    const QByteArray bytes = document.toByteArray();
    m_reader->advance(document.size());
    m_documentsTaken = index + 1;
    m_stoppedAtDamage = false;
    noteIfUnclosed(index, bytes);
    fillFromDocument(bytes);
}

int TXMLdocvx::closeReader()
{
    m_valueBytes.clear();
    m_reader.reset();
    return 0;
}

bool TXMLdocvx::createCorpus(const QString &fileName)
{
    m_reader.reset();
    m_writeBuffer.clear();
    m_writtenSize = 0;
    m_error.clear();
    m_fileName = fileName;
    // Written beside the target and renamed onto it by closeCorpus: an abandoned or failed
    // write leaves an earlier file as it was. (No sync to disk: a corpus is large, and the
    // rename is what keeps readers from seeing half a file.)
    m_writer = std::make_unique<QTemporaryFile>(fileName + QLatin1String(".XXXXXX"));
    if (!m_writer->open()) {
        m_error = m_writer->errorString();
        m_writer.reset();
        return false;
    }
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    m_writer->setPermissions(QFile::exists(fileName) ? QFile::permissions(fileName) : readable);
    setTags();
    m_values.resize(m_fields.size());

    // Metadata read from a damaged header under another document name may spell out this
    // corpus's document tags: such items are left out, or they would read back as documents.
    QList<QPair<QString, QString>> metadata;
    for (const auto &item : std::as_const(m_metadata)) {
        if (!spellsDocumentTag(item.first, m_documentName))
            metadata << item;
    }
    const QByteArray root = m_rootName.toUtf8();
    const QByteArray document = m_documentName.toUtf8();
    QByteArray header = QByteArray(Declaration) + '\n';
    header += "<!DOCTYPE " + root + " [\n";
    header += "\t<!ELEMENT " + root + " (";
    for (const auto &item : std::as_const(metadata))
        header += item.first.toUtf8() + ',';
    header += '(' + document + ")+)>\n";
    for (const auto &item : std::as_const(metadata))
        header += "\t<!ELEMENT " + item.first.toUtf8() + " (#PCDATA)>\n";
    header += "\t<!ELEMENT " + document + " (" + m_fields.join(QLatin1Char(',')).toUtf8() + ")>\n";
    for (const QString &field : std::as_const(m_fields))
        header += "\t<!ELEMENT " + field.toUtf8() + " (#PCDATA)>\n";
    header += "]>\n<" + root + '>';
    for (const auto &item : std::as_const(metadata)) {
        header += '\n' + openTag(item.first);
        m_escaper.appendEscaped(header, item.second.toUtf8());
        header += closeTag(item.first);
    }
    header += '\n';
    return writeBytes(header);
}

bool TXMLdocvx::writeBytes(const QByteArray &bytes)
{
    if (!m_writer || !m_error.isEmpty())
        return false;
    m_writeBuffer += bytes;
    if (m_writeBuffer.size() < WriteChunk)
        return true;
    return flushWriteBuffer();
}

bool TXMLdocvx::flushWriteBuffer()
{
    // A disk filling up first takes part of a write: the rest is written again, so that the
    // failure comes with the system's reason ("No space left on device").
    qsizetype done = 0;
    while (done < m_writeBuffer.size()) {
        errno = 0;
        const qint64 written = m_writer->write(m_writeBuffer.constData() + done, m_writeBuffer.size() - done);
        if (written <= 0) {
            const int code = errno;
            m_error = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : m_writer->errorString();
            break;
        }
        done += written;
    }
    m_writtenSize += done;
    m_writeBuffer.resize(0);   // keeps the allocation for the next documents
    return m_error.isEmpty();
}

bool TXMLdocvx::writeDocument()
{
    if (!m_writer || !m_error.isEmpty())
        return false;
    m_writeBuffer += '\n';
    m_writeBuffer += m_startTag;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        m_writeBuffer += '\n';
        m_writeBuffer += m_fieldStartTags[i];
        m_escaper.appendEscaped(m_writeBuffer, m_values.value(i).toUtf8());
        m_writeBuffer += m_fieldEndTags[i];
    }
    m_writeBuffer += m_endTag;
    return writeBytes({});
}

bool TXMLdocvx::closeCorpus()
{
    if (!m_writer)
        return false;
    writeBytes("\n</" + m_rootName.toUtf8() + '>');
    bool done = m_error.isEmpty() && flushWriteBuffer() && m_writer->flush();
    m_writeBuffer.clear();
    if (!done && m_error.isEmpty())
        m_error = m_writer->errorString();
    m_writer->close();
    if (done && m_writer->error() != QFileDevice::NoError) {
        m_error = m_writer->errorString();
        done = false;
    }
    if (done && std::rename(QFile::encodeName(m_writer->fileName()).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        done = false;
    }
    if (done)
        m_writer->setAutoRemove(false);
    m_writer.reset();
    return done;
}
