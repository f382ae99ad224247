// The options every figure-writing command shares: --out FILE, --format png|svg|pdf, --dpi N.
#pragma once

#include <QString>

#include "cli/cliargs.h"
#include "viewer/figurefile.h"

struct FigureChoice
{
    QString out;             // empty: `defaultBase` and the format's suffix in the project folder
    QString defaultBase;
    FigureFormat format = FigureFormat::Png;
    int dpi = kScreenDpi;
};

// The format is --format, else the suffix of --out, else PNG; --dpi (PNG only) lies in
// 1..1200. False after printing the reason when the options disagree or are wrong.
bool figureOptions(const CliArgs &args, const QString &defaultBase, FigureChoice *choice);
// Writes the figure where the choice says, prints the file's path; returns the exit code.
int writeFigureChoice(const FigureChoice &choice, const QString &folderRoot, const Figure &figure);
