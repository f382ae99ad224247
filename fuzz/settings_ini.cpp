// The settings file (INI): reading every section and key of any text, then writing a value made
// from the input and reading it back. Values must come back exactly as written.
#include "app/inifile.h"
#include "fuzz/fuzzsupport.h"

TAVIRENE_FUZZ_INITIALIZE

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = writeInputFile(data, size, QStringLiteral("settings.ini"));
    IniFile ini(path);
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section)) {
            ini.readString(section, key, QString());
            ini.readInteger(section, key, 0);
        }
    }

    // The last line of the input, whatever it holds, as the value of a known key.
    const QString text = QString::fromUtf8(inputBytes(data, size));
    const QString value = text.section(u'\n', -1);
    ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("value"), value);
    if (!ini.updateFile())
        return 0;
    const IniFile reread(path);
    requireThat(reread.readString(QStringLiteral("Fuzz"), QStringLiteral("value"), QString()) == value,
                "a written value reads back exactly");
    return 0;
}
