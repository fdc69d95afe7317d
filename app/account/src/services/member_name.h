#pragma once
// How a member of the service is named everywhere (lists, chats, profiles, avatars): the
// nickname they chose, else their public PIN, else "Velto member"; the PIN as a second line
// when a nickname names them; and the initials of an avatar without a picture.
#include <QString>
#include <optional>

namespace velto {

class MemberName {
public:
    static QString of(const std::optional<QString>& nickname, const std::optional<QString>& pin);
    static std::optional<QString> secondary(const std::optional<QString>& nickname,
                                            const std::optional<QString>& pin);
    // One or two capitals: the first characters (code points, so an emoji stays whole) of the
    // first and the last word; "V" for no name.
    static QString initials(const std::optional<QString>& name);
};

}  // namespace velto
