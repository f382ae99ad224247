/*
 * Escapes values against the names given to setNames, so no value spells a start or end tag of
 * them. appendEscaped turns the '<' of such a tag into "&lt;", and a '&' already opening an
 * escaped tag into "&amp;". unescaped undoes one level. Both use escapedTagDepth and isTagAt, so
 * setNames must come first.
 */
#include "corpus/xmldocvxescape.h"

#include <cstring>

namespace {

const QByteArrayView Amp("amp;");
const QByteArrayView Lt("lt;");

bool holds(QByteArrayView text, char byte)
{
    return !text.isEmpty() && std::memchr(text.data(), byte, size_t(text.size())) != nullptr;
}

} // namespace

void CorpusTagEscaper::setNames(QList<QByteArray> names)
{
    m_names = std::move(names);
}

bool CorpusTagEscaper::isTagAt(QByteArrayView text, qsizetype at) const
{
    if (at < text.size() && text[at] == '/')
        ++at;
    const QByteArrayView rest = text.sliced(qMin(at, text.size()));
    for (const QByteArray &name : m_names) {
        // The size test keeps rest[name.size()] in range; the name must be followed directly by
        // '>'.
        if (rest.size() > name.size() && rest[name.size()] == '>' && rest.startsWith(name))
            return true;
    }
    return false;
}

int CorpusTagEscaper::escapedTagDepth(QByteArrayView text, qsizetype at) const
{
    int depth = 0;
    // After the '&' of "&amp;amp;lt;Titre>", two "amp;" give depth 2, then "lt;" and "Titre>" must
    // follow.
    while (text.sliced(at).startsWith(Amp)) {
        at += Amp.size();
        ++depth;
    }
    return text.sliced(at).startsWith(Lt) && isTagAt(text, at + Lt.size()) ? depth : -1;
}

void CorpusTagEscaper::appendEscaped(QByteArray &out, QByteArrayView value) const
{
    // Without '<' or '&' nothing can need escaping, so the value is appended whole.
    if (!holds(value, '<') && !holds(value, '&')) {
        out += value;
        return;
    }
    qsizetype copied = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char byte = value[i];
        const bool escape = (byte == '<' && isTagAt(value, i + 1)) || (byte == '&' && escapedTagDepth(value, i + 1) >= 0);
        if (!escape)
            continue;
        out += value.sliced(copied, i - copied);
        out += byte == '<' ? QByteArrayView("&lt;") : QByteArrayView("&amp;");
        copied = i + 1;
    }
    out += value.sliced(copied);
}

QByteArrayView CorpusTagEscaper::unescaped(QByteArrayView value, QByteArray &storage) const
{
    if (!holds(value, '&'))
        return value;
    storage.clear();
    qsizetype copied = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '&')
            continue;
        const int depth = escapedTagDepth(value, i + 1);
        if (depth < 0)
            continue;
        storage += value.sliced(copied, i - copied);
        // "&lt;" stands for '<'; "&amp;" in front of more of the same stands for '&'.
        storage += depth == 0 ? '<' : '&';
        // Skips the whole escape; the loop's ++i then lands on copied.
        copied = i + 1 + (depth == 0 ? Lt.size() : Amp.size());
        i = copied - 1;
    }
    // No escape was found: value is returned, and storage stays empty.
    if (copied == 0)
        return value;
    storage += value.sliced(copied);
    return storage;
}
