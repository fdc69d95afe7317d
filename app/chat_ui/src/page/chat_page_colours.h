#pragma once
// The colours the conversation page's menus, tray and marks are known by, the same in light and
// dark. Entries that share a kit action's meaning take that action's colour from FixedRoles or
// VeltoActions instead.
#include <QColor>
#include <QHash>
#include <QString>

namespace velto::chat_page_colours {

// The chat menu's entries.
struct ChatMenu {
    QColor search{0xFF1565C0};
    QColor media{0xFF1E88E5};
    QColor pinned{0xFF6D4C41};
    QColor threads{0xFF7B1FA2};
    QColor groupInfo{0xFF00ACC1};
    QColor hints{0xFF2E7D32};
    QColor clearHere{0xFF8D6E63};
};
inline const ChatMenu menu{};

// Entries offered outside the tray too: asking for a selfie, a reaction video, sending later.
inline const QColor askSelfie{0xFFFFA000};
inline const QColor reactionVideo{0xFFC2185B};
inline const QColor sendLater{0xFF3949AB};

// The tray's entries, by their label; an entry not named here takes a colour of the palette,
// picked by its label, so it keeps it from one opening to the next.
inline const QHash<QString, QColor>& trayEntries() {
    static const QHash<QString, QColor> entries{
        {QStringLiteral("Camera"), QColor(0xFFD32F2F)},
        {QStringLiteral("Attach file"), QColor(0xFF5E35B1)},
        {QStringLiteral("Velto One Ve Vudari"), QColor(0xFF1E88E5)},
        {QStringLiteral("Request Reaction Video"), reactionVideo},
        {QStringLiteral("Guarantee read"), QColor(0xFF455A64)},
        {QStringLiteral("Delay every message"), QColor(0xFFAFB42B)},
        {QStringLiteral("Send later"), sendLater},
        {QStringLiteral("Poke"), QColor(0xFFF4511E)},
        {QStringLiteral("Swap selfies now"), QColor(0xFFF9A825)},
        {QStringLiteral("Disappearing message"), QColor(0xFFD32F2F)},
        {QStringLiteral("Check if online"), QColor(0xFF6D4C41)},
        {QStringLiteral("Trackpad"), QColor(0xFF546E7A)},
        {QStringLiteral("Save as draft"), QColor(0xFF8D6E63)},
        {QStringLiteral("Paste"), QColor(0xFF5C6BC0)},
        {QStringLiteral("Full Screen Editor"), QColor(0xFF8E24AA)}};
    return entries;
}
inline const QColor trayPalette[] = {QColor(0xFFD32F2F), QColor(0xFF8E24AA), QColor(0xFF1E88E5), QColor(0xFF00897B),
                                     QColor(0xFF7CB342), QColor(0xFFFB8C00), QColor(0xFF6D4C41), QColor(0xFFD81B60),
                                     QColor(0xFF00ACC1), QColor(0xFF3949AB)};
// Picking a day and a time of one's own to send later.
inline const QColor pickDay{0xFF7B1FA2};

// The bell struck through beside the title of a muted chat.
inline const QColor mutedMark{0xFFD32F2F};
// The red a flashing composer's edge beats towards.
inline const QColor flashEdge{0xFFFF0000};

// Ink that reads on a background a member or a banner coloured: the darker of the two first.
inline const QColor darkInk{0xFF1C1B1F};
inline const QColor lightInk{0xFFFFFFFF};

}  // namespace velto::chat_page_colours
