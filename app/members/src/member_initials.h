#pragma once
// The letters of a member's initials disc: the first character of the first and of the last
// word of their name, upper-cased, each kept whole (an emoji with its modifiers is one); "@"
// and "#" count as spaces; "?" when nothing is left.
#include <QString>
#include <optional>

namespace velto {

QString memberInitials(const std::optional<QString>& name);

}  // namespace velto
