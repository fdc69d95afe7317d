#pragma once
// The theme's colour roles that are the same in light and dark: the shade laid behind dialogs,
// the menus' action accents, the black surface that photos and videos are shown on and the
// colours of how something stands. They
// need no theme lookup through a widget:
//
//     painter.setBrush(FixedRoles::scrim);
//     sheet.items.push_back({.icon = "delete", .colour = FixedRoles::actions.remove, ...});
//     icon->setColour(FixedRoles::media.ink);
//
// Colours that follow the mode are the scheme's (`Theme::of(widget).scheme`).
#include <QColor>

namespace velto {

// The accents of menu, sheet and quick-action entries, named by what an entry does, so an action
// keeps its colour wherever it is offered.
struct ActionColours {
    // The icon and label drawn on an action's colour.
    QColor ink{Qt::white};
    // Delete, block, remove, and a filter that hides.
    QColor remove{0xFFD32F2F};
    // Add or make something new.
    QColor add{0xFF43A047};
    // Start a call.
    QColor call{0xFF2E7D32};
    // Leave things as they are.
    QColor cancel{0xFF616161};
    // An entry with no stronger meaning: settings, turning a mode off.
    QColor plain{0xFF546E7A};
    // About a person: their profile; also clearing a choice.
    QColor person{0xFF3949AB};
    // Open or go to a chat.
    QColor chat{0xFFC21CDA};
    // Pin or keep.
    QColor pin{0xFF1565C0};
    // Rights and roles: admins and owners.
    QColor manage{0xFFF9A825};
    // Appear offline or online to someone.
    QColor appearOffline{0xFF455A64};
    // Mute a chat or silence it for a while.
    QColor mute{0xFF00897B};
};

// The black surface that photos and videos are shown on in either mode, and what is drawn on it.
struct MediaSurface {
    QColor background{Qt::black};
    QColor ink{Qt::white};
    // A second line under a title.
    QColor dimmedInk{255, 255, 255, 170};
    // A control that is switched off.
    QColor disabledInk{255, 255, 255, 90};
    // A control under the pointer or with focus.
    QColor highlight{255, 255, 255, 40};
    // The band of controls laid over a picture.
    QColor controlsBackdrop{0, 0, 0, 150};
    // A round button over a picture (the play badge, the captions switch), and the pager's arrows
    // while they lead somewhere and at the ends.
    QColor buttonBackdrop{0, 0, 0, 110};
    QColor arrowBackdrop{0, 0, 0, 120};
    QColor arrowBackdropAtEnd{0, 0, 0, 50};
    // Under a caption's words.
    QColor captionBackdrop{0, 0, 0, 160};
    // Where a video shows before its first frame.
    QColor placeholder{0x1F, 0x1F, 0x1F};
    // A player's position bar: the part played and the rest.
    QColor played{229, 57, 53};
    QColor track{255, 255, 255, 60};
    // The pill and the stop button shown while a camera records.
    QColor recording{0xFFD50000};
};

// How something stands, from fine to bad: presence, battery, a step's state.
struct StatusColours {
    // Fine: online now, charged, done, a mutual friend.
    QColor good{0xFF43A047};
    // Partly: half done, a battery getting low.
    QColor fair{0xFFF57C00};
    // Seen today, not now.
    QColor recent{0xFFFB8C00};
    // Away, nearly empty, or new and waiting to be looked at.
    QColor bad{0xFFE53935};
    // Hidden or not known.
    QColor unknown{0xFF9E9E9E};
    // Checked and found to work: a practised login, a linked account, a rule a password meets.
    QColor passed{0xFF388E3C};
    // Said yes to: an answer typed right, a request accepted, a confirm button that pulses.
    QColor confirmed{0xFF2E7D32};
    // The bolt of a battery being charged.
    QColor charging{0xFFFF8F00};
};

struct FixedRoles {
    // The translucent black laid behind a dialog or sheet, and under a badge or a player's
    // button drawn over a picture. Unlike the scheme's opaque scrim, it lets what is behind show.
    static inline const QColor scrim{0, 0, 0, 138};
    // The shadow under a raised popup menu.
    static inline const QColor menuShadow{0, 0, 0, 90};
    // The deeper shadow under a card raised over a picture or video (a call's floating window,
    // its self view).
    static inline const QColor raisedShadow{0, 0, 0, 110};
    static inline const ActionColours actions{};
    static inline const MediaSurface media{};
    static inline const StatusColours status{};
};

}  // namespace velto
