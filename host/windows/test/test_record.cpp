/*
 * Appends JSON lines to a log in the working folder and provides the two text conversions, JSON
 * quoting and UTF-16 to UTF-8, that callers need to build those lines.
 */
#include "test_record.h"

#include <cstdio>
#include <windows.h>

namespace velto::test {

void record(const std::string& jsonObject) {
    // Opened for each line, so the record is complete whenever the program ends.
    if (FILE* file = std::fopen("host_record.jsonl", "ab")) {
        std::fputs((jsonObject + "\n").c_str(), file);
        std::fclose(file);
    }
}

std::string jsonText(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator, so 1 means empty text and 0 a failed conversion; "ab" gives
    // 3.
    if (size <= 1) return {};
    std::string out(size - 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace velto::test
