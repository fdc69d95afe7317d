#pragma once
// The short words a member page shows for when a member was last online or last reached the
// service ("now" or a date-time text from the service): "Now", "An hour ago", "A few hours ago",
// "Today", "Yesterday", "This week", "Over a week ago". Read against the project clock in
// local time.
#include <QString>
#include <optional>

namespace velto {

// None for none, an empty text or a text that is no date-time.
std::optional<QString> lastOnlineWords(const std::optional<QString>& value);

}  // namespace velto
