/*
 * Reads the figure options every figure-writing command shares into a FigureChoice, and later
 * writes a figure where that choice points. figureOptions must run first: it settles the output
 * name, the format and the dpi, and prints the reason and returns false when the options conflict
 * or are out of range. writeFigureChoice then builds the default path when --out was empty, writes
 * the file through writeFigureFile and prints the file's absolute path.
 */
#include "cli/figureoptions.h"

#include <QDir>
#include <QFileInfo>

bool figureOptions(const CliArgs &args, const QString &defaultBase, FigureChoice *choice)
{
    choice->out = args.value(QStringLiteral("out"));
    choice->defaultBase = defaultBase;
    // With no --out, or an --out whose suffix names no known format, the format falls back to PNG.
    const std::optional<FigureFormat> suffix = figureFormatOfFile(choice->out);
    choice->format = suffix.value_or(FigureFormat::Png);
    if (args.has(QStringLiteral("format"))) {
        const std::optional<FigureFormat> named = figureFormatNamed(args.value(QStringLiteral("format")));
        if (!named) {
            cliFail(QStringLiteral("--format is png, svg or pdf"));
            return false;
        }
        // For example, "--out map.svg --format pdf" fails, while "--format pdf" with no --out, or
        // with an --out that has no known suffix, simply sets the format.
        if (suffix && suffix.value() != named.value()) {
            cliFail(QStringLiteral("--format %1 does not match %2").arg(figureSuffix(named.value()), choice->out));
            return false;
        }
        choice->format = named.value();
    }
    if (args.has(QStringLiteral("dpi"))) {
        bool ok = false;
        choice->dpi = args.value(QStringLiteral("dpi")).toInt(&ok);
        // The value must be a whole number from 1 to kMaxFigureDpi; otherwise dpi keeps its screen
        // default.
        if (!ok || choice->dpi < 1 || choice->dpi > kMaxFigureDpi) {
            cliFail(QStringLiteral("--dpi must lie between 1 and %1").arg(kMaxFigureDpi));
            return false;
        }
    }
    return true;
}

int writeFigureChoice(const FigureChoice &choice, const QString &folderRoot, const Figure &figure)
{
    // folderRoot is joined without a separator, so it is expected to end with one. For example,
    // base "map" with the SVG format gives folderRoot + "map.svg".
    const QString out = choice.out.isEmpty() ? folderRoot + choice.defaultBase + QLatin1Char('.') + figureSuffix(choice.format)
                                             : choice.out;
    // A relative --out is resolved against the current working directory.
    const QString path = QFileInfo(out).absoluteFilePath();
    QString error;
    if (!writeFigureFile(path, choice.format, choice.dpi, figure, &error))
        return cliFail(QStringLiteral("cannot write %1: %2").arg(path, error));
    cliOut() << QDir::toNativeSeparators(path) << '\n';
    cliOut().flush();
    return 0;
}
