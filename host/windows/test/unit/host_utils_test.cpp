/*
 * Runs tables of inputs through the UTF-16 conversion and the command line splitter and compares
 * each result with the expected UTF-8 text.
 */
#include "host_utils.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velto {
namespace {

TEST(HostUtilsTest, Utf16ToUtf8) {
    struct Case {
        const char* name;
        std::wstring text;
        std::string expected;
    };
    // Some literals are split because a hex escape takes every hex digit that follows: "\x9f" "e"
    // in one piece would be read as a single escape. In the last case 32,766 letters and a pair
    // make 32,768 units; the cut at 32,767 leaves half a pair, and the whole result is empty.
    const Case cases[] = {
        {"empty", L"", ""},
        {"plain", L"velto one", "velto one"},
        {"non-Latin", L"gr\u00fc\u00dfe \u043f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d",
         "gr\xc3\xbc\xc3\x9f" "e \xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe4\xbd\xa0\xe5\xa5\xbd"},
        {"a surrogate pair", L"\xD83D\xDE00", "\xf0\x9f\x98\x80"},
        {"an unpaired high surrogate", L"a\xD800" L"b", ""},
        {"an unpaired low surrogate", L"a\xDC00", ""},
        {"cut after 32,767 units", std::wstring(32767 + 10, L'x'), std::string(32767, 'x')},
        {"a pair cut in two by the limit", std::wstring(32766, L'x') + L"\xD83D\xDE00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8FromUtf16(c.text.c_str()), c.expected);
    }
    // Tested apart from the table, whose std::wstring cannot hold a null pointer.
    EXPECT_EQ(utf8FromUtf16(nullptr), "");
}

TEST(HostUtilsTest, CommandLineArgumentsLeaveOutTheProgramName) {
    struct Case {
        const wchar_t* commandLine;
        std::vector<std::string> expected;
    };
    // An empty quoted argument is kept, \" gives a quote, and two backslashes before a closing
    // quote give one.
    const Case cases[] = {
        {L"velto_rorid_zavevid.exe a \"b c\"", {"a", "b c"}},
        {L"\"C:\\Program Files\\Velto\\velto_rorid_zavevid.exe\" x", {"x"}},
        {L"velto_rorid_zavevid.exe \"\" x", {"", "x"}},
        {L"velto_rorid_zavevid.exe a\\\"b \"c\\\\\" d", {"a\"b", "c\\", "d"}},
        {L"velto_rorid_zavevid.exe", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.commandLine)));
        EXPECT_EQ(commandLineArguments(c.commandLine), c.expected);
    }
}

}  // namespace
}  // namespace velto
