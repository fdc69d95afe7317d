/*
 * Turns user ids into theme colours by asking the friend colour store for a slot and the palette
 * for that slot's colour in the widget's context. It keeps no state of its own: slots, ranks and
 * the member's own colour stay in the store, and the group and chat looks are built from the
 * single colours here.
 */
#include "members/src/ui/friend_colours.h"

#include "account/src/services/server_profile.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"

#include <array>

namespace velto {

namespace {

constexpr int kGroupEdgeMost = 5;

// Indexed by slot, so the order is part of the meaning: moving a name renames the colour of
// everyone in that slot.
const std::array<const char*, VeltoFriendColours::placeCount> kNames{
    "Red",  "Orange", "Mint",   "Olive",  "Lime",  "Forest", "Teal",   "Sky",   "Blue",
    "Violet", "Orchid", "Navy", "Maroon", "Brown", "Salmon", "Lavender", "Gold"};

}  // namespace

void FriendColours::readProfile(const std::optional<ServerProfile>& profile) {
    // Two kinds of "none" stay apart: no profile passes nullopt, while a profile without a colour
    // passes -1.
    VeltoFriendColours::instance().readServerProfile(profile ? std::optional<int>(profile->preferredColour.value_or(-1))
                                                             : std::nullopt);
}

QString FriendColours::nameOf(std::optional<int> slot) {
    if (!slot || *slot < 0 || *slot >= VeltoFriendColours::placeCount) return QStringLiteral("Grey");
    return QString::fromLatin1(kNames[size_t(*slot)]);
}

std::optional<QColor> FriendColours::of(const QWidget* context, qint64 userId) {
    if (userId < 1) return std::nullopt;
    if (userId == VeltoChat::instance().me()) return mine(context);
    return VeltoFriendPalette::inContext(context, VeltoFriendColours::instance().placeOf(userId));
}

QColor FriendColours::mine(const QWidget* context) {
    return VeltoFriendPalette::inContext(context, VeltoFriendColours::instance().mine());
}

QList<qint64> FriendColours::ranked(const QList<qint64>& userIds) {
    const qint64 me = VeltoChat::instance().me();
    QList<qint64> others;
    for (qint64 id : userIds)
        if (id >= 1 && id != me) others.append(id);
    return VeltoFriendColours::instance().byRank(others);
}

QList<QColor> FriendColours::groupEdge(const QWidget* context, const QList<qint64>& memberIds) {
    QList<QColor> colours;
    const VeltoFriendColours& store = VeltoFriendColours::instance();
    for (qint64 id : ranked(memberIds)) {
        const QColor colour = VeltoFriendPalette::inContext(context, store.placeOf(id));
        // Colours are compared, not members, so the limit counts colours: ranked members in red,
        // red and teal give red, teal, and a sixth member may still add one.
        if (!colours.contains(colour)) colours.append(colour);
        if (colours.size() == kGroupEdgeMost) break;
    }
    // The result is never empty, so callers can take its first colour without a check.
    if (colours.isEmpty()) colours.append(VeltoFriendPalette::inContext(context, std::nullopt));
    return colours;
}

QList<QColor> FriendColours::groupBar(const QWidget* context, const QList<qint64>& memberIds) {
    QList<QColor> bar;
    for (const QColor& colour : groupEdge(context, memberIds)) bar.append(veltoTint(context, colour, 1.2));
    return bar;
}

QColor FriendColours::yourselfBar(const QWidget* context) { return veltoTint(context, mine(context), 0.8); }

VeltoChatLook FriendColours::chatLook(const QWidget* context, qint64 userId) {
    VeltoChatLook look;
    // For the member's own id theirColour stays at its default; yourselfLook() is the one that
    // fills both sides.
    if (userId != VeltoChat::instance().me()) look.theirColour = of(context, userId);
    look.ownColour = mine(context);
    return look;
}

VeltoChatLook FriendColours::yourselfLook(const QWidget* context) {
    VeltoChatLook look;
    look.theirColour = mine(context);
    look.ownColour = mine(context);
    return look;
}

VeltoChatLook FriendColours::groupLook(const QWidget* context) {
    VeltoChatLook look;
    look.ownColour = mine(context);
    return look;
}

}  // namespace velto
