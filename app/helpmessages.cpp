/*
 * Builds and parses the byte frames exchanged with the Help program over a local socket.
 * encodeHelpMessage writes one request frame and encodeHelpAnswer writes a reply, which is a bare
 * 32-bit code. takeHelpMessage parses frames incrementally from a receive buffer, consuming one
 * complete frame per call. helpServerName and helpWindowTitle give both sides the same socket name
 * and window title.
 */
#include "app/helpmessages.h"

#include <QCryptographicHash>
#include <QtEndian>

#include "app/vxglobal.h"
#include "app/windows1252.h"

namespace {

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 readU32(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint32>(in.constData() + at);
}

// Larger frames are not messages of this protocol.
constexpr quint32 maximumFramePart = 1 << 20;

} // namespace

QByteArray encodeHelpMessage(const HelpMessage &message)
{
    const QByteArray title = message.windowTitle.toUtf8();
    // The zero byte counts in the length, so "fr" is sent as 3 bytes. With an empty title the
    // whole frame is 4+4+0+4+3 = 15 bytes.
    const QByteArray text = encodeWindows1252(message.text) + '\0';
    QByteArray out;
    appendU32(out, message.code);
    appendU32(out, quint32(title.size()));
    out += title;
    appendU32(out, quint32(text.size()));
    out += text;
    return out;
}

std::optional<HelpMessage> takeHelpMessage(QByteArray &buffer)
{
    // Nothing can be read until the code and the title length, 8 bytes, are present.
    if (buffer.size() < 8)
        return std::nullopt;
    const quint32 titleSize = readU32(buffer, 4);
    // An oversized length cannot be resynchronised, so the whole buffer is dropped and a default
    // message, code 0, is returned.
    if (titleSize > maximumFramePart) {
        buffer.clear();
        return HelpMessage{};
    }
    // The title and the 4-byte text count must both be present before the count at offset
    // 8+titleSize is read.
    if (buffer.size() < 12 + qsizetype(titleSize))
        return std::nullopt;
    const quint32 textSize = readU32(buffer, 8 + titleSize);
    if (textSize > maximumFramePart) {
        buffer.clear();
        return HelpMessage{};
    }
    const qsizetype total = 12 + qsizetype(titleSize) + qsizetype(textSize);
    if (buffer.size() < total)
        return std::nullopt;
    HelpMessage message;
    message.code = readU32(buffer, 0);
    message.windowTitle = QString::fromUtf8(buffer.mid(8, titleSize));
    QByteArray text = buffer.mid(12 + titleSize, textSize);
    // Text after the first zero byte is ignored.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    message.text = decodeWindows1252(text);
    // Only this frame is consumed, so a following frame stays in the buffer for the next call.
    buffer.remove(0, total);
    return message;
}

QByteArray encodeHelpAnswer(quint32 code)
{
    QByteArray out;
    appendU32(out, code);
    return out;
}

QString helpServerName()
{
    // Socket paths are short-lived and limited in length: a digest of the per-user folder
    // keeps one Help per installation without a long path.
    const QByteArray digest = QCryptographicHash::hash(userFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("TFormHelpMain-") + QString::fromLatin1(digest);
}

QString helpWindowTitle(int languageFlag)
{
    // Only flag 1 selects English; every other value gives the French title.
    return languageFlag == 1 ? QStringLiteral("Tavirene Help") : QStringLiteral("Aide de Tavirene");
}
