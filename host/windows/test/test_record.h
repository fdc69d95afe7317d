#pragma once
// The record the test libraries keep of what the program asked of them: one JSON object a
// line in host_record.jsonl in the working folder, read by windows_host_test.py.
#include <string>

namespace velto::test {

void record(const std::string& jsonObject);
std::string jsonText(const std::string& utf8);
std::string utf8(const wchar_t* text);

}  // namespace velto::test
