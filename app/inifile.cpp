/*
 * Keeps an INI file as a list of sections, each a list of lines holding the raw text and, for
 * "key=value" lines, the key and decoded value; serialize writes the raw lines back, so comments
 * and layout survive. Section 0 is the nameless block before the first header and is never found
 * by name. Writes go through apply, which changes the lines in memory, and are queued in
 * m_pending; updateFile rereads the file, replays the queue on the fresh copy and writes it
 * atomically, so edits saved by others in between are merged.
 */
#include "app/inifile.h"

#include <QStringDecoder>

#include "app/fileutil.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file is UTF-8 (a byte-order mark is skipped); a file that is not valid UTF-8 was
// written by hand in the single-byte code page.
QString decodeIniText(const QByteArray &bytes)
{
    QByteArrayView view(bytes);
    // The UTF-8 byte-order mark is dropped before decoding, so it never reaches the first key or
    // section name.
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(view);
    // Any invalid UTF-8 sequence sends the whole file through decodeWindows1252 instead.
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(view);
}

// A value that would not survive a plain "key=value" line (line breaks, blanks or quotes at
// its ends) is written between double quotes with the escapes \n, \r, \" and \\, which the
// reader undoes; any other value is written as it is.
QString encodeValue(const QString &value)
{
    const QString trimmed = value.trimmed();
    // Quotes are needed for surrounding blanks, which parse would trim, line breaks, which would
    // split the line, and a leading quote: "'a'" written bare would read back as a, since
    // decodeValue strips matching single quotes.
    const bool needsQuotes = trimmed != value || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
        || (!value.isEmpty() && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')));
    if (!needsQuotes)
        return value;
    QString quoted = QStringLiteral("\"");
    for (QChar c : value) {
        if (c == QLatin1Char('\n'))
            quoted += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QLatin1String("\\r");
        else if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\') + c;
        else
            quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString decodeValue(const QString &raw)
{
    const QString value = raw.trimmed();
    // Only a value whose first and last characters are the same quote is unquoted; "\"a" is
    // returned trimmed but unchanged.
    if (value.size() < 2 || value.back() != value.front())
        return value;
    // Single quotes are stripped without any escape processing.
    if (value.front() == QLatin1Char('\''))
        return value.mid(1, value.size() - 2);
    if (value.front() != QLatin1Char('"'))
        return value;
    QString text;
    for (qsizetype i = 1; i < value.size() - 1; ++i) {
        const QChar c = value[i];
        // The i + 2 bound leaves a backslash just before the closing quote as a literal character.
        // Example: a\nb between double quotes gives a, a line break, b.
        if (c == QLatin1Char('\\') && i + 2 < value.size()) {
            const QChar e = value[i + 1];
            // Other escapes such as \t are not recognised; the backslash is kept and the next
            // character is read normally.
            if (e == QLatin1Char('n') || e == QLatin1Char('r') || e == QLatin1Char('"') || e == QLatin1Char('\\')) {
                text += e == QLatin1Char('n') ? QChar(u'\n') : e == QLatin1Char('r') ? QChar(u'\r') : e;
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

bool isComment(const QString &trimmedLine)
{
    return trimmedLine.startsWith(QLatin1Char(';')) || trimmedLine.startsWith(QLatin1Char('#'));
}

std::optional<int> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    int value = 0;
    // Examples: "$1F" and "0x1f" give 31, "-0x10" gives -16, " 42 " gives 42; "1.5" or an empty
    // text gives nullopt.
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("-0x"), Qt::CaseInsensitive)) {
        value = -t.mid(3).toInt(&ok, 16);
    } else
        value = t.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
    reload();
}

void IniFile::reload()
{
    m_pending.clear();
    parse(decodeIniText(readFileBytes(m_fileName)));
}

void IniFile::parse(const QString &text)
{
    m_sections.clear();
    // The nameless first section holds the lines before any header; serialize writes no header for
    // it.
    m_sections.append(Section{});   // lines before the first section
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline would otherwise yield an empty last line, and serialize would add one more
    // blank line at every save.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Everything from the first "]" on is dropped from the name; without "]" the rest of the
        // line is the name. "[ Main ] x" gives Main, while the header keeps the untrimmed line.
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            Section section;
            section.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            section.header = line;
            m_sections.append(section);
            continue;
        }
        Line entry;
        const qsizetype equal = line.indexOf(QLatin1Char('='));
        // A line is a key only when "=" is not its first character, the line is not a comment and
        // the key is not blank; other lines keep only their raw text.
        if (equal > 0 && !isComment(trimmed) && !line.left(equal).trimmed().isEmpty()) {
            entry.key = line.left(equal).trimmed();
            entry.value = decodeValue(line.mid(equal + 1));
        }
        entry.raw = line;
        m_sections.last().lines.append(entry);
    }
}

QString IniFile::serialize() const
{
    QString text;
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        if (s > 0)
            text += section.header + QLatin1Char('\n');
        for (const Line &line : section.lines)
            text += line.raw + QLatin1Char('\n');
    }
    return text;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // Starts at 1 so the nameless leading section is never returned, not even for an empty name.
    for (qsizetype s = 1; s < m_sections.size(); ++s)
        if (sameName(m_sections[s].name, name))
            return &m_sections[s];
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    return const_cast<IniFile *>(this)->findSection(name);
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    for (const Line &line : found->lines)
        if (!line.key.isEmpty() && sameName(line.key, key))
            return line.value;
    return std::nullopt;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto text = value(section, key);
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return value(section, key).has_value();
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (qsizetype s = 1; s < m_sections.size(); ++s)
        names.append(m_sections[s].name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *found = findSection(section))
        for (const Line &line : found->lines)
            if (!line.key.isEmpty())
                names.append(line.key);
    return names;
}

void IniFile::apply(const Edit &edit)
{
    Section *section = findSection(edit.section);
    switch (edit.kind) {
    case Edit::Write: {
        const QString raw = edit.key + QLatin1Char('=') + encodeValue(edit.value);
        if (!section) {
            // A missing section is created at the end of the file with the name as given.
            m_sections.append(Section{edit.section, QLatin1Char('[') + edit.section + QLatin1Char(']'), {}});
            section = &m_sections.last();
        }
        for (Line &line : section->lines) {
            if (!line.key.isEmpty() && sameName(line.key, edit.key)) {
                // The existing line keeps its own spelling of the key; only the value is replaced
                // and the raw text rebuilt from it.
                line.value = edit.value;
                line.raw = line.key + QLatin1Char('=') + encodeValue(edit.value);
                return;
            }
        }
        // A new key goes after the section's last non-blank line, before the blank lines
        // that separate it from the next section.
        qsizetype at = section->lines.size();
        // Example: lines "a=1", "", "" give at = 1, so the new key lands right after a=1.
        while (at > 0 && section->lines[at - 1].raw.trimmed().isEmpty())
            --at;
        section->lines.insert(at, Line{edit.key, edit.value, raw});
        return;
    }
    case Edit::DeleteKey:
        if (section)
            section->lines.removeIf([&](const Line &line) { return !line.key.isEmpty() && sameName(line.key, edit.key); });
        return;
    case Edit::EraseSection:
        // The header test keeps the nameless leading section from being erased.
        m_sections.removeIf([&](const Section &s) { return !s.header.isEmpty() && sameName(s.name, edit.section); });
        return;
    }
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Section and key are trimmed so they match the trimmed names parse reads.
    Edit edit{Edit::Write, section.trimmed(), key.trimmed(), value};
    apply(edit);
    m_pending.append(edit);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Edit edit{Edit::DeleteKey, section, key, {}};
    apply(edit);
    m_pending.append(edit);
}

void IniFile::eraseSection(const QString &section)
{
    Edit edit{Edit::EraseSection, section, {}, {}};
    apply(edit);
    m_pending.append(edit);
}

bool IniFile::updateFile()
{
    if (m_pending.isEmpty())
        return true;
    // reload clears m_pending, so the queue is copied first; after a successful write the queue
    // stays empty, after a failure it is restored so a later updateFile can retry.
    const QList<Edit> edits = m_pending;
    reload();
    for (const Edit &edit : edits)
        apply(edit);
    // The file is written as UTF-8 without a byte-order mark, so a file read in the single-byte
    // code page is converted on its first save.
    if (!writeFileAtomically(m_fileName, serialize().toUtf8())) {
        m_pending = edits;
        return false;
    }
    return true;
}

QString readSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    // Each call builds a new IniFile, reading the whole file again.
    return IniFile(iniFileName()).readString(section, key, defaultValue);
}

int readSettingInteger(const QString &section, const QString &key, int defaultValue)
{
    return IniFile(iniFileName()).readInteger(section, key, defaultValue);
}

bool writeSetting(const QString &section, const QString &key, const QString &value)
{
    IniFile ini(iniFileName());
    ini.writeString(section, key, value);
    return ini.updateFile();
}

bool writeSettingInteger(const QString &section, const QString &key, int value)
{
    return writeSetting(section, key, QString::number(value));
}
