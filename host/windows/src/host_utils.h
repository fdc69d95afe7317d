#pragma once
// Small pieces of the Windows program's start: the console, the command line and the
// conversions between the system's UTF-16 and the UTF-8 the shared start-up and the
// application library speak.
#include <string>
#include <vector>

namespace velto {

// Attaches to the console of the parent process; only when there is none and a debugger is
// present, opens a console of its own and points the standard streams at it.
void attachConsole();
// The process's command line's arguments after the program name, in UTF-8; none when the
// command line cannot be split.
std::vector<std::string> commandLineArguments();
// The same for that command line, split by the system's rules.
std::vector<std::string> commandLineArguments(const wchar_t* commandLine);
// Empty for an absent string and on any failure (an unpaired surrogate, for one). At most the
// first 32,767 units are converted.
std::string utf8FromUtf16(const wchar_t* text);
std::wstring utf16FromUtf8(const char* text);

}  // namespace velto
