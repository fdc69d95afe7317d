#pragma once
// The description of one conversation page: which chat it shows (a friend, a group, Yourself,
// On This Device or a circle's box, maybe on one thread of it) and whether a recording starts
// as soon as it shows. From it come the chat's key and the page's open value, the name under
// which the last open chat is remembered and reopened at start. The page itself is
// ChatPageView.
#include "toolkit_core/src/listenable.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class Navigator;
class Preferences;

// What the circle page hands the page that hosts the circle's box.
struct ChatCircleParts {
    qint64 circleId = 0;
    std::function<QWidget*(QWidget* parent)> appBar{};   // shown instead of the chat bar
    std::function<QWidget*(QWidget* parent)> history{};  // shown instead of the line list
    QString hint{};  // shown above the composer
};

struct VeltoChatPage {
    qint64 userId = 0;
    qint64 groupId = 0;
    std::optional<QString> threadId{};
    bool here = false;
    bool yourself = false;
    std::optional<ChatCircleParts> circle{};
    bool recordVoiceOnOpen = false;
    bool recordVideoOnOpen = false;

    static inline const QString openKey = QStringLiteral("velto_chat.open");

    // The kinds, asked in this order wherever the page decides by kind. A circle's box and On
    // This Device count as Yourself for every rule that asks isSelf.
    bool isCircle() const { return circle.has_value(); }
    bool isHere() const { return here || isCircle(); }
    bool isSelf() const { return yourself || here || isCircle(); }
    bool isGroup() const { return groupId > 0; }
    // A one-to-one chat with a friend.
    bool isFriend() const { return !isSelf() && !isGroup(); }

    QString key() const;
    // "self|0|", "here|0|", "circle:<id>|0|", else "<userId>|<groupId>|<threadId>".
    QString openValue() const;
    // The page a stored open value names, or none when it names nothing that reopens (a
    // circle's box, a value that is not three parts, no user and no group).
    static std::optional<VeltoChatPage> fromOpenValue(const QString& value);

    // On while the composer box of an open conversation page has the keyboard focus; the
    // bottom bar follows it.
    static ValueNotifier<bool>& composerFocused();
    // The same for the reply editor's box.
    static ValueNotifier<bool>& fullEditorFocused();

    // Pushes a page for this description and completes when it closes.
    QCoro::Task<> open(Navigator* navigator) const;
    // Reopens the chat saved at the last opening, only while nothing is open above home.
    static void reopen(Navigator* navigator, Preferences& prefs);
    static void reopen(Navigator* navigator);
    // Opens a friend's chat with a video note (or a voice note) started, once the member
    // confirmed recording for them.
    static QCoro::Task<> openRecording(QWidget* context, qint64 userId, bool video);
};

}  // namespace velto
