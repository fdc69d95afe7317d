// Starts velto_rorid_zavevid.exe from the same folder with a command line that a Unix shell
// cannot hand to Wine: an empty argument and arguments holding unpaired UTF-16 surrogates.
// Ends with the program's exit code.
#include <string>
#include <windows.h>

int wmain() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path, length);
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"velto_rorid_zavevid.exe";
    std::wstring commandLine = L"\"" + program + L"\" \"\" \xD800 \"b\xDC00 c\" x";

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return 100;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 100;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
