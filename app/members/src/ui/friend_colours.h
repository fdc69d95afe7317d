#pragma once
// The colour of a person as every screen draws it: the slot the friend colour store gives
// them, in the palette of the current light or dark theme; the member's own colour; the edge
// colours of a group; the colour looks of one-to-one, group and Yourself chats; the member's own
// colour as the service's profile holds it.
#include "ui/src/velto_colours.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace velto {

struct ServerProfile;

class FriendColours {
public:
    // The colour names of the 17 slots; a person without a slot is "Grey".
    static QString nameOf(std::optional<int> slot);

    static std::optional<QColor> of(const QWidget* context, qint64 userId);
    static QColor mine(const QWidget* context);
    // The member's own id and ids below 1 left out, then by colour rank.
    static QList<qint64> ranked(const QList<qint64>& userIds);
    // The distinct colours of the highest-ranked members, at most five; grey alone for none.
    static QList<QColor> groupEdge(const QWidget* context, const QList<qint64>& memberIds);
    static QList<QColor> groupBar(const QWidget* context, const QList<qint64>& memberIds);
    static QColor yourselfBar(const QWidget* context);

    // The member's own colour as the service keeps it, read on every change of the profile: the
    // first server profile seen, and a change of its colour since the last one seen (in this run
    // or an earlier one), set this device's colour without publishing it back. Without a server
    // profile it only forgets having seen one.
    static void readProfile(const std::optional<ServerProfile>& profile);

    static VeltoChatLook chatLook(const QWidget* context, qint64 userId);
    static VeltoChatLook yourselfLook(const QWidget* context);
    static VeltoChatLook groupLook(const QWidget* context);
};

}  // namespace velto
