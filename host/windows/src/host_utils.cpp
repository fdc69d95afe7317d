/*
 * Connects the program to a console and turns its command line into UTF-8 arguments. The arguments
 * go through the system's split, then utf8FromUtf16() one by one, and last through
 * startup::entryArguments(). Both conversions ask the system for the size first and then fill a
 * buffer of that size.
 */
#include "host_utils.h"

#include "start_up.h"
#include "velto_engine.h"
#include <cstdio>
#include <io.h>
#include <iostream>
#include <shellapi.h>
#include <windows.h>

namespace velto {
namespace {

// The longest string converted; the most a command-line argument can hold.
constexpr size_t kMaxConvertedUnits = 32767;

}  // namespace

void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent()) return;
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    veltoEngineResyncOutputStreams();
}

std::vector<std::string> commandLineArguments() {
    return commandLineArguments(GetCommandLineW());
}

std::vector<std::string> commandLineArguments(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (!split) return {};
    std::vector<std::string> arguments;
    // Element 0, the program name, is passed on too. An argument that fails to convert stays in
    // this list as an empty string, so the later ones keep their positions.
    for (int i = 0; i < count; ++i) arguments.push_back(utf8FromUtf16(split[i]));
    LocalFree(split);
    return startup::entryArguments(arguments);
}

std::string utf8FromUtf16(const wchar_t* text) {
    if (!text) return {};
    const int length = static_cast<int>(wcsnlen(text, kMaxConvertedUnits));
    // With an explicit length no terminator is counted; an empty text gives size 0 and returns
    // below.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size == 0) return {};
    std::string result(size, '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, result.data(), size, nullptr, nullptr) == 0) {
        return {};
    }
    return result;
}

std::wstring utf16FromUtf8(const char* text) {
    if (!text) return {};
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    // The size includes the terminator: "ab" gives 3 and is cut to 2 below, and an empty text
    // gives 1.
    if (size <= 1) return {};
    std::wstring result(size, L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, result.data(), size) == 0) return {};
    result.resize(size - 1);
    return result;
}

}  // namespace velto
