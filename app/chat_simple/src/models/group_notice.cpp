/*
 * Turns a notice text into a GroupNotice and a GroupNotice into the sentence shown for it.
 * Decoding checks the prefix, parses the JSON behind it and refuses the whole text if that is no
 * object or names no event; the other fields are read leniently, so a bad id does not lose the
 * notice. Describing works on the decoded fields alone and takes names from the caller's function.
 */
#include "chat_simple/src/models/group_notice.h"

#include "chat_simple/src/models/sealed_bodies.h"
#include "platform/src/json.h"

#include <cmath>

namespace velto {

namespace {

// An integer as is, another number cut, a text holding an integer parsed, anything else 0.
qint64 lenientId(const Json& object, std::string_view key) {
    const Json* value = json::member(object, key);
    if (!value) return 0;
    if (json::isInteger(*value)) return value->get<qint64>();
    if (value->is_number()) {
        // The bound lies below 2^63 (about 9.22e18), so the cast to qint64 stays defined;
        // infinities and NaN give 0. The cut goes toward zero: 12.9 becomes 12 and -12.9 becomes
        // -12.
        const double number = value->get<double>();
        return std::isfinite(number) && std::fabs(number) < 9e18 ? qint64(std::trunc(number)) : 0;
    }
    // toLongLong gives 0 for a text that is no integer or does not fit, the same answer as for a
    // missing key.
    if (value->is_string()) return json::toText(*value).toLongLong();
    return 0;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

}  // namespace

bool GroupNotice::isNotice(const QString& text) { return text.startsWith(QLatin1String("BWGRP1 ")); }

std::optional<GroupNotice> GroupNotice::decode(const QString& text) {
    if (!isNotice(text)) return std::nullopt;
    // The prefix is seven characters with its blank, so the JSON starts at index 7; a changed
    // prefix needs a changed number here.
    const auto object = json::parse(text.mid(7).toUtf8());
    if (!object || !object->is_object()) return std::nullopt;
    const QString event = json::text(*object, "e");
    if (event.isEmpty()) return std::nullopt;
    std::optional<QString> body = json::optionalText(*object, "body");
    // No expected sender is passed, since the notice text alone does not tell who wrote it.
    // Without an opener the body stays as it came.
    if (body && SealedBodies::hooks.opener) body = SealedBodies::hooks.opener->open(*body, std::nullopt);
    return GroupNotice{.e = event,
                       .name = json::optionalText(*object, "name"),
                       .user = lenientId(*object, "user"),
                       .on = json::flag(*object, "on"),
                       .id = lenientId(*object, "id"),
                       .body = body,
                       .kind = json::optionalText(*object, "kind")};
}

// None means there is no sentence for the event, as with edits, transcripts and reactions, so
// callers must handle it.
std::optional<QString> GroupNotice::describe(qint64 actor, const NameOf& nameOf) const {
    const QString a = nameOf(actor, true);
    const QString subjectUser = nameOf(user, true);
    const QString objectUser = nameOf(user, false);
    if (e == QLatin1String("created")) {
        return a + QStringLiteral(" created the group") + (name ? QLatin1Char(' ') + quoted(*name) : QString());
    }
    if (e == QLatin1String("invited")) return a + QStringLiteral(" invited ") + objectUser;
    if (e == QLatin1String("joined")) return subjectUser + QStringLiteral(" joined");
    if (e == QLatin1String("left")) return subjectUser + QStringLiteral(" left");
    if (e == QLatin1String("removed")) return a + QStringLiteral(" removed ") + objectUser;
    if (e == QLatin1String("renamed")) return a + QStringLiteral(" renamed the group to ") + quoted(name.value_or(QString()));
    if (e == QLatin1String("picture")) return a + QStringLiteral(" changed the group picture");
    if (e == QLatin1String("kind")) {
        if (kind == QLatin1String("moderated")) return a + QStringLiteral(" made this a moderated group: posts go to admins first");
        if (kind == QLatin1String("announcements")) return a + QStringLiteral(" made this an announcements group: only admins post");
        // A missing or unknown kind ends here too and reads as open.
        return a + QStringLiteral(" made this an open group: everyone posts and sees all");
    }
    // Picks the verb form, so it relies on nameOf giving exactly "You" for the member as subject.
    const bool you = subjectUser == QLatin1String("You");
    if (e == QLatin1String("owner")) return you ? QStringLiteral("You are now the owner") : subjectUser + QStringLiteral(" is now the owner");
    if (e == QLatin1String("admin")) {
        if (on) return a + QStringLiteral(" made ") + objectUser + QStringLiteral(" an admin");
        // Reached only with `on` false: actor 5 and user 5 is a member stepping down, actor 5 and
        // user 8 a removal by someone else.
        if (actor == user) return subjectUser + QStringLiteral(" stepped down as an admin");
        return subjectUser + (you ? QStringLiteral(" are no longer") : QStringLiteral(" is no longer")) + QStringLiteral(" an admin");
    }
    return std::nullopt;
}

}  // namespace velto
