#pragma once
// A group event that the service writes into a group chat ("BWGRP1 " and a JSON object),
// and the sentence the group chat shows for it.
#include <QString>
#include <functional>
#include <optional>

namespace velto {

struct GroupNotice {
    QString e{};
    std::optional<QString> name{};
    qint64 user = 0;
    bool on = false;
    qint64 id = 0;
    std::optional<QString> body{};  // opened when it was sealed
    std::optional<QString> kind{};

    static bool isNotice(const QString& text);
    static std::optional<GroupNotice> decode(const QString& text);
    bool isEdit() const { return e == QLatin1String("edited") || e == QLatin1String("deleted"); }
    bool isTranscript() const { return e == QLatin1String("transcript"); }
    bool isReaction() const { return e == QLatin1String("reaction"); }

    // A member's display name; "You" / "you" for the member as subject / object.
    using NameOf = std::function<QString(qint64 userId, bool subject)>;
    std::optional<QString> describe(qint64 actor, const NameOf& nameOf) const;
};

}  // namespace velto
