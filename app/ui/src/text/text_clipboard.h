#pragma once
// The text clipboard as the text tools use it: whether it holds text, reading its plain text,
// and putting text on it. A clipboard the platform does not give counts as refused.
#include <QString>
#include <optional>

namespace velto::TextClipboard {

bool hasText();
// The clipboard's plain text (empty when it holds none); none when access is refused.
std::optional<QString> read();
void put(const QString& text);

}  // namespace velto::TextClipboard
