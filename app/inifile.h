// The settings file: Windows-style INI ("[section]" lines, then "key=value" lines), where
// sections and keys are found without regard to case and a missing key gives the caller's
// default. Lines the program does not understand (comments, blank lines) are kept as they are.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class IniFile
{
public:
    // Reads the file when it exists; a missing or unreadable file is an empty one.
    explicit IniFile(const QString &fileName);

    const QString &fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A value that is not an integer (decimal, or hexadecimal written "0x..." or "$...") gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Stored as "1"/"0"; any integer other than 0 is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    std::optional<QString> value(const QString &section, const QString &key) const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Changes are held in memory until updateFile(). A value with line breaks, or with blanks
    // or a quote at its ends, is written between double quotes with \n, \r, \" and \\ escapes,
    // so every value reads back exactly as written.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Writes the changes made through this object to disk, atomically (temporary file and
    // rename). The file is read again first, so changes that another IniFile on the same
    // file saved meanwhile are kept. False when the file cannot be written.
    bool updateFile();
    // Drops unsaved changes and reads the file again.
    void reload();

private:
    struct Line
    {
        QString key;    // empty for a line that is not "key=value" (comment, blank)
        QString value;
        QString raw;    // the line as read, for lines that are not key=value
    };
    struct Section
    {
        QString name;
        QString header;   // "[name]" as read; empty for the lines before any section
        QList<Line> lines;
    };
    struct Edit
    {
        enum Kind { Write, DeleteKey, EraseSection } kind;
        QString section;
        QString key;
        QString value;
    };

    void parse(const QString &text);
    QString serialize() const;
    void apply(const Edit &edit);
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QString m_fileName;
    QList<Section> m_sections;
    QList<Edit> m_pending;
};

// One-shot access to the per-user settings file iniFileName().
QString readSetting(const QString &section, const QString &key, const QString &defaultValue);
int readSettingInteger(const QString &section, const QString &key, int defaultValue);
// Writes the value and saves the file at once; false when the file cannot be written.
bool writeSetting(const QString &section, const QString &key, const QString &value);
bool writeSettingInteger(const QString &section, const QString &key, int value);
