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

// Gives a window or a page its help topic: the F1 key inside it shows that topic.
void setHelpTopic(QWidget *widget, int topic);
// The F1 key of the whole program: shows the topic of the nearest widget, from the one that
// has the focus up through its parents, that was given one. Windows that answer F1 themselves
// carry no topic and keep doing so.
void installHelpKey();
// The topic F1 shows from `widget`; -1 when none of it and its parents has one.
int helpTopicOf(const QWidget *widget);

// The Help program file: next to the running program, or in the build tree's help/ folder.
QString helpProgramFile();
// Replaces the way Help is started (tests); the default starts helpProgramFile() detached.
void setHelpProgramStarter(std::function<bool()> starter);
