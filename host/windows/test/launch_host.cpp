// Starts velto_rorid_zavevid.exe from the same folder in ways that a Unix shell cannot, and ends
// with the program's exit code (100 when it cannot be started):
//   launch_host            with a command line holding an empty argument and arguments with
//                          unpaired UTF-16 surrogates;
//   launch_host console    from a console of its own, then records what the console shows;
//   launch_host debug      as its debugger, with no console for the program to attach to.
#include "test_record.h"
#include <string>
#include <windows.h>

namespace {

std::wstring programPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring launcher(path, length);
    return launcher.substr(0, launcher.find_last_of(L'\\') + 1) + L"velto_rorid_zavevid.exe";
}

// Follows the program as its debugger until it ends.
void debugUntilExit() {
    DEBUG_EVENT event{};
    while (WaitForDebugEvent(&event, INFINITE)) {
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        }
        const bool exited = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (exited) return;
    }
}

// The text of the console's screen buffer, line by line without trailing spaces.
std::string consoleText() {
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &info)) return {};
    std::wstring text;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(info.dwSize.X, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(output, line.data(), info.dwSize.X, COORD{0, row}, &read);
        line.resize(line.find_last_not_of(L' ') + 1);
        text += line + L"\n";
    }
    CloseHandle(output);
    return velto::test::utf8(text.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    const std::wstring program = programPath();
    std::wstring commandLine = L"\"" + program + L"\"";
    DWORD flags = 0;
    if (mode == L"console") {
        FreeConsole();
        if (!AllocConsole()) {
            velto::test::record("{\"event\":\"console_unavailable\"}");
            return 100;
        }
    } else if (mode == L"debug") {
        FreeConsole();
        flags = DEBUG_ONLY_THIS_PROCESS;
    } else {
        commandLine += L" \"\" \xD800 \"b\xDC00 c\" x";
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process)) {
        return 100;
    }
    if (flags & DEBUG_ONLY_THIS_PROCESS) debugUntilExit();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 100;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (mode == L"console") {
        velto::test::record("{\"event\":\"console_text\",\"text\":" + velto::test::jsonText(consoleText()) + "}");
    }
    return static_cast<int>(code);
}
