#include "toolkit_core/src/ascii_text.h"

namespace velto {

namespace {

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

}  // namespace

bool isAscii(QStringView text) {
    const char16_t* chars = text.utf16();
    char16_t all = 0;
    for (qsizetype i = 0; i < text.size(); ++i) all |= chars[i];
    return all < 0x80;
}

bool containsIgnoringAsciiCase(QStringView words, QStringView term) {
    const qsizetype length = term.size();
    if (length == 0) return true;
    const char16_t* text = words.utf16();
    const char16_t* wanted = term.utf16();
    const qsizetype last = words.size() - length;
    for (qsizetype i = 0; i <= last; ++i) {
        if (asciiLower(text[i]) != wanted[0]) continue;
        qsizetype k = 1;
        while (k < length && asciiLower(text[i + k]) == wanted[k]) ++k;
        if (k == length) return true;
    }
    return false;
}

}  // namespace velto
