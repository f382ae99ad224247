// The main program's side of the Help program: showing a help topic (starting Help when it
// does not run yet) and asking a running Help to quit.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Shows help topic `topic`; false when Help could not be started or did not take the topic.
bool showHelpTopic(int topic, QWidget *owner = nullptr);
// Asks a running Help program to quit.
void closeHelp(QWidget *owner = nullptr);

// The Help program file: next to the running program, or in the build tree's help/ folder.
QString helpProgramFile();
// Replaces the way Help is started (tests); the default starts helpProgramFile() detached.
void setHelpProgramStarter(std::function<bool()> starter);
