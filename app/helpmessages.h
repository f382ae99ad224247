// The messages between the main program and the Help program. Each stands for a window
// data-copy message: a 32-bit code and a zero-terminated single-byte string, sent to the Help
// window found by its class and, unless empty, its title; Help answers with the code it
// handled, or 0 when it is not the window looked for.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace HelpCode {
constexpr quint32 probe = 0;                // "is this the window?": no action, answers 1
constexpr quint32 openTopic = 1;            // topic number in decimal
constexpr quint32 setLanguage = 0x0FFFFFFF; // "fr" or "en"
constexpr quint32 setTitle = 0x15555555;    // the window title to take
constexpr quint32 quit = 0x7FFFFFFF;        // empty
} // namespace HelpCode

struct HelpMessage
{
    quint32 code = 0;
    QString windowTitle;   // the title of the window looked for; empty: by class alone
    QString text;
};

// Wire form: code, title length, title (UTF-8), byte count, bytes (Windows-1252 text and a
// final zero; the count is the text length plus 1), integers 32-bit little-endian.
QByteArray encodeHelpMessage(const HelpMessage &message);
// Takes one complete message off the front of `buffer`; std::nullopt while incomplete.
// A malformed frame empties the buffer and gives a message with code probe.
std::optional<HelpMessage> takeHelpMessage(QByteArray &buffer);
QByteArray encodeHelpAnswer(quint32 code);

// The local socket that stands for the Help window class "TFormHelpMain", per user folder.
QString helpServerName();
// "Aide de Tavirene" in French, "Tavirene Help" in English.
QString helpWindowTitle(int languageFlag);
