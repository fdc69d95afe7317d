/*
 * Builds the controls and cards for a chat's automatic delay, its message sound and a member's
 * mute, and carries out what is chosen in them. The engine's conversation holds the state: choices
 * are written through chat settings or updateConversation and read back from the conversation's
 * fields. The cards redraw when the engine says changed() and the text describing their state
 * differs. The actions are coroutines, so they keep the context widget in a QPointer and look a
 * conversation up again after a wait instead of holding its pointer.
 */
#include "chat_advanced/src/addons/chat_delay_sounds.h"

#include "chat_advanced/src/addons/add_on_chat.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "platform/src/preferences.h"
#include "ringtones/src/velto_ringtones.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "words/src/velto_when.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// A missing conversation is named like one without a sound of its own, so the profile card can
// show a sound before any chat exists.
QString soundName(const Conversation* conversation) {
    if (!conversation) return VeltoRingtones::nameOf(std::nullopt, std::nullopt);
    return VeltoRingtones::nameOf(conversation->fields().ringtone, conversation->fields().ringtoneName);
}

// Stores the delay, with 0 for off. A failure is reported here and goes no further, so a caller
// that awaits this carries on as it does after a success.
QCoro::Task<> setDelay(QWidget* context, QString key, qint64 minutes, VeltoChat& chat) {
    // The widget may be destroyed while the store is under way; the QPointer then turns null and
    // the failure notice is left out.
    QPointer<QWidget> shown(context);
    try {
        auto storing = chat.chatSettings().setAutoDelay(key, minutes);
        co_await storing;
    } catch (...) {
        if (shown)
            NotificationBar::show(shown, QStringLiteral("Kept on this device; the server did not take it: ") +
                                             friendlyError(std::current_exception()));
    }
}

// A holder that draws its content again when what it shows (`shows`) changed: the engine
// changes for every line in any chat, and a card made afresh would take the focus and the chip
// under the pointer from the member. The control that had the focus keeps it.
QWidget* following(QWidget* parent, VeltoChat& chat, std::function<QString()> shows,
                   std::function<QWidget*(QWidget* holder)> build) {
    // The holder is what callers place in their layout. It stays the same widget through each
    // redraw, and only its content is replaced.
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Shared, because the slot below outlives this call and has to write the new text; a plain
    // copy captured by the lambda would be const.
    auto drawn = std::make_shared<QString>(shows());
    if (QWidget* made = build(holder)) layout->addWidget(made);
    // With the holder as the connection's context, the slot is dropped when the holder is
    // destroyed, so the captured raw pointers are not used after that.
    QObject::connect(&chat, &VeltoChat::changed, holder, [holder, layout, shows, build, drawn] {
        QString now = shows();
        // The text from `shows` decides alone whether to redraw, so whatever `build` displays has
        // to be reflected in it. A value left out would stay stale on screen until another one
        // changed.
        if (now == *drawn) return;
        *drawn = std::move(now);
        // The focused control's name has to be read before the old content is hidden, since hiding
        // a widget takes the focus from it. Focus outside this holder gives an empty name and is
        // left alone.
        const QWidget* focus = QApplication::focusWidget();
        const QString focused = focus && holder->isAncestorOf(focus) ? focus->accessibleName() : QString();
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* old = item->widget()) {
                // deleteLater acts only once control is back in the event loop, as the change may
                // come from a handler of a control in this very card. Until then the old card
                // would show beside the new one, hence the hide.
                old->hide();
                old->deleteLater();
            }
            // takeAt hands over the layout item but does not delete it, and deleting the item does
            // not delete its widget; each is released separately.
            delete item;
        }
        // `build` may return null, for instance when the conversation has gone. The holder then
        // stays empty, and a later change of the text can fill it again.
        QWidget* made = build(holder);
        if (!made) return;
        layout->addWidget(made);
        if (focused.isEmpty()) return;
        // Old and new controls are different objects, so they are matched by accessible name. The
        // first match that accepts focus wins, which means names within one card should be
        // distinct.
        for (QWidget* control : made->findChildren<QWidget*>()) {
            if (control->accessibleName() == focused && control->focusPolicy() != Qt::NoFocus) {
                control->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    });
    return holder;
}

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    const Theme& theme = Theme::of(parent);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(label);
    return label;
}

QLabel* bold(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // may name a sound file
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The accessible name is set to the label because following() finds the control to focus again by
// that name.
VeltoButton* button(VeltoButton::Kind kind, const QString& label, QWidget* parent) {
    auto* made = new VeltoButton(kind, label, {}, parent);
    made->setAccessibleName(label);
    made->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return made;
}

QWidget* foldCard(QWidget* parent, const QString& foldKey, VeltoPanelContent content) {
    return new VeltoFoldCard(VeltoFolds::instance(), foldKey, std::move(content), std::nullopt, false, parent);
}

// Returns the body widget and hands its layout back through the reference, so callers pass in a
// null pointer and fill the layout afterwards.
QWidget* column(QWidget* parent, QVBoxLayout*& layout) {
    auto* body = new QWidget(parent);
    layout = flushColumn(body, Theme::of(parent).metrics.spacing.m);
    return body;
}

// addLayout makes `into` the owner of the new line. `body` is needed only to find the theme's
// spacing.
QHBoxLayout* row(QVBoxLayout* into, QWidget* body) {
    auto* line = new QHBoxLayout;
    line->setSpacing(Theme::of(body).metrics.spacing.s);
    into->addLayout(line);
    return line;
}

// One choice of mute length. No value in forHow means a mute without an end, not a length of zero.
struct Mute {
    QString label;
    std::optional<std::chrono::seconds> forHow;
};

const std::vector<Mute>& mutes() {
    static const std::vector<Mute> list{
        {QStringLiteral("1 hour"), std::chrono::seconds(3600)},   {QStringLiteral("8 hours"), std::chrono::seconds(28800)},
        {QStringLiteral("1 day"), std::chrono::seconds(86400)},   {QStringLiteral("1 week"), std::chrono::seconds(604800)},
        {QStringLiteral("Always"), std::nullopt},
    };
    return list;
}

// Mutes or unmutes by member rather than by chat key, as the profile card is also drawn for a
// member without a chat. With no forHow the option stays unset, which is how both "Always" and
// "Off" arrive; `on` tells them apart.
QCoro::Task<> muteMember(qint64 userId, bool on, std::optional<std::chrono::seconds> forHow, VeltoChat& chat) {
    const QString key = chat.conversationWith(userId).key();
    ChatSettings::MuteOptions options;
    // The list counts in seconds and the option in milliseconds: "8 hours" is 28800 s and becomes
    // 28,800,000 ms.
    if (forHow) options.forHow = std::chrono::duration_cast<std::chrono::milliseconds>(*forHow);
    auto muting = chat.chatSettings().setMuted(key, on, options);
    co_await muting;
}

}  // namespace

// None means send without waiting: either the chat extensions are inactive, even if a delay is
// still stored, or the stored minutes are 0 or less. A stored 5 gives 300,000 ms.
std::optional<std::chrono::milliseconds> autoDelayFor(const Conversation& conversation) {
    const qint64 minutes = conversation.fields().autoDelayMinutes;
    if (!VeltoChatExtensions::active() || minutes <= 0) return std::nullopt;
    return std::chrono::minutes(minutes);
}

QString delayedLabel(qint64 minutes) {
    // Hours are used only when they come out whole, so nothing is rounded away: 45 gives "Delayed
    // 45 min", 90 gives "Delayed 90 min" and 120 gives "Delayed 2 h".
    if (minutes < 60 || minutes % 60 != 0) return QStringLiteral("Delayed ") + QString::number(minutes) + QStringLiteral(" min");
    return QStringLiteral("Delayed ") + QString::number(minutes / 60) + QStringLiteral(" h");
}

QString minutesWords(qint64 minutes) {
    return QString::number(minutes) + (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
}

// The kept number is checked again on reading: a missing value, one below 1 or one above
// maxMinutes gives 5, so the dialog is never handed a number outside the range. The range also
// keeps the caller's narrowing to int harmless as long as maxMinutes fits one.
qint64 lastDelayMinutes(Preferences& prefs) {
    const std::optional<qint64> kept = prefs.getInt(chat_delay::lastMinutesKey);
    return kept && *kept >= 1 && *kept <= chat_delay::maxMinutes ? *kept : 5;
}

// Asks for the delay, stores it and reports the result. It ends without a word when the chat is
// unknown, the dialog is closed or the context is destroyed while the dialog is open.
QCoro::Task<> askAutoDelay(QWidget* context, QString key, VeltoChat& chat, Preferences& prefs) {
    const Conversation* conversation = chat.conversation(key);
    if (!conversation) co_return;
    // Copied before the first wait; the conversation pointer is not used after it, since the
    // engine may have replaced the conversation by then.
    const qint64 current = conversation->fields().autoDelayMinutes;
    QPointer<QWidget> shown(context);
    auto asking = askNumberSetting(context, current > 0 ? std::optional<int>(int(current)) : std::nullopt,
                                   int(lastDelayMinutes(prefs)));
    const std::optional<AutoDelayAnswer> answer = co_await asking;
    if (!answer || !shown) co_return;
    // No answer at all means the dialog was closed and was handled above. An answer without
    // minutes means off and becomes 0, the value setDelay stores for that.
    const qint64 minutes = answer->minutes.value_or(0);
    // Only a real delay is remembered. After 15 minutes are turned off, the next call passes no
    // current value but still passes 15 as the last one used.
    if (minutes > 0) prefs.setInt(chat_delay::lastMinutesKey, minutes);
    auto setting = setDelay(context, key, minutes, chat);
    co_await setting;
    if (!shown) co_return;
    NotificationBar::show(shown, minutes > 0 ? QStringLiteral("Every message here now waits ") + minutesWords(minutes) +
                                                   QLatin1Char('.')
                                             : QStringLiteral("Auto delay off."));
}

// Lets the member choose between the default sound and silence, stores the choice, plays it and
// names it in a notice. Closing the menu changes nothing.
QCoro::Task<> chooseMessageSound(QWidget* context, QString key, VeltoChat& chat) {
    const Conversation* conversation = chat.conversation(key);
    if (!conversation) co_return;
    const std::optional<QString> ringtone = conversation->fields().ringtone;
    // An unset ringtone and the explicit phoneDefault value both count as the default. A chat with
    // some other sound leaves both radio icons unchecked.
    const bool isDefault = !ringtone || *ringtone == VeltoRingtones::phoneDefault;
    const bool isSilenced = ringtone && *ringtone == VeltoRingtones::silenced;
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Message sound");
    auto radio = [](bool on) { return on ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"); };
    // Each item's value is a pair, the name first and the tone second; the code after the menu
    // reads them by those positions.
    menu.items.push_back(VeltoMenuItem{.icon = radio(isDefault),
                                       .title = QStringLiteral("Default"),
                                       .subtitle = QStringLiteral("The phone's own notification sound"),
                                       .value = QStringList{QStringLiteral("Default"), VeltoRingtones::phoneDefault}});
    menu.items.push_back(VeltoMenuItem{.icon = radio(isSilenced),
                                       .title = QStringLiteral("Silenced"),
                                       .subtitle = QStringLiteral("Their messages come in without a sound"),
                                       .value = QStringList{QStringLiteral("Silenced"), VeltoRingtones::silenced}});
    QPointer<QWidget> shown(context);
    auto asking = showVeltoMenuSheet<QStringList>(context, std::move(menu));
    const std::optional<QStringList> chosen = co_await asking;
    if (!chosen || chosen->size() != 2) co_return;
    const QString tone = chosen->at(1);
    // The default is stored as no ringtone and no name, not as phoneDefault, so a chat set back to
    // it looks the same as one that was never changed. Silence is stored with its tone and the
    // name "Silenced".
    const std::optional<QString> sound = tone == VeltoRingtones::phoneDefault ? std::nullopt : std::optional<QString>(tone);
    const std::optional<QString> name = sound ? std::optional<QString>(chosen->at(0)) : std::nullopt;
    chat.updateConversation(key, [&](const Conversation& old) { return old.withRingtone(sound, name); });
    // The notifications are given the same value as the conversation, so the two have to be
    // updated together or they would disagree about this chat's sound.
    ChatNotifications::instance().setSound(key, sound);
    auto playing = VeltoRingtones::play(sound);
    co_await playing;
    if (!shown) co_return;
    // Looked up afresh, because the pointer from the start may no longer hold after the menu and
    // the playing. If the chat has gone meanwhile, the notice says "them".
    const Conversation* now = chat.conversation(key);
    const QString chatName = now ? chat.nameOf(*now) : QStringLiteral("them");
    if (sound && *sound == VeltoRingtones::silenced)
        NotificationBar::show(shown, QStringLiteral("Messages from ") + chatName + QStringLiteral(" are silenced."));
    else
        NotificationBar::show(shown, QStringLiteral("Messages from ") + chatName + QStringLiteral(" now sound \"") +
                                         VeltoRingtones::nameOf(sound, name) + QStringLiteral("\"."));
}

// Picks one sound for news from several chats: the first in key order that is not silenced. The
// outer optional says whether to play at all, the inner one which sound, with none for the
// default. Keys with the sounds silenced, unset, "x" give the default; silenced alone, or an empty
// list, gives no sound.
std::optional<std::optional<QString>> newsSoundOf(const QStringList& keys, VeltoChat& chat) {
    for (const QString& key : keys) {
        const Conversation* conversation = chat.conversation(key);
        const std::optional<QString> ringtone = conversation ? conversation->fields().ringtone : std::nullopt;
        // Wrapped on purpose: this is a present answer holding no ringtone, so the default plays.
        // A plain nullopt here would mean silence. An unknown chat also ends up here.
        if (!ringtone) return std::optional<QString>();
        if (*ringtone != VeltoRingtones::silenced) return ringtone;
    }
    return std::nullopt;
}

void playNewsSound(const QStringList& keys, VeltoChat& chat) {
    if (!VeltoChatExtensions::active()) return;
    // The test is on the outer optional, so a default sound still plays. The task is started and
    // not awaited, which lets the caller go on at once.
    if (const auto sound = newsSoundOf(keys, chat)) startTask(QStringLiteral("message sound"), VeltoRingtones::play(*sound));
}

// Describes the composer's delay button, which works as a switch: when off it asks for a time,
// when on it turns the delay off without asking. State is read from the conversation on every
// call, so the tool itself holds none.
ChatComposerTool delayedTool() {
    ChatComposerTool tool;
    tool.icon = QStringLiteral("schedule_send");
    tool.onIcon = QStringLiteral("schedule_send");
    tool.hint = QStringLiteral("Delay messages");
    tool.label = QStringLiteral("Delay every message");
    tool.shows = [](const ChatHandle& handle) {
        const Conversation* conversation = handle.conversation();
        // Without a conversation the tool is still shown, though `run` then returns without doing
        // anything.
        return !conversation || !conversation->isHere();
    };
    tool.isOn = [](const ChatHandle& handle) {
        const Conversation* conversation = handle.conversation();
        return conversation && conversation->fields().autoDelayMinutes > 0;
    };
    tool.onLabel = [](const ChatHandle& handle) {
        const Conversation* conversation = handle.conversation();
        return delayedLabel(conversation ? conversation->fields().autoDelayMinutes : 0);
    };
    tool.run = [](QWidget* context, const ChatHandle& handle) -> QCoro::Task<> {
        VeltoChat& chat = engineOf(handle);
        const Conversation* conversation = handle.conversation();
        if (!conversation) co_return;
        if (conversation->fields().autoDelayMinutes < 1) {
            auto asking = askAutoDelay(context, handle.key, chat, Preferences::instance());
            co_await asking;
            co_return;
        }
        // `handle` is a reference that may not outlive the wait below, so a copy is kept for the
        // key and the closing message.
        const ChatHandle kept = handle;
        auto setting = setDelay(context, kept.key, 0, chat);
        co_await setting;
        kept.say(QStringLiteral("Delayed off: messages here go at once."));
    };
    return tool;
}

// The menu's way to the same dialog. Unlike the composer tool it is hidden without a conversation,
// and it opens the dialog even when a delay is already set, so the time can be changed directly.
ChatMenuItem autoDelayMenuItem() {
    ChatMenuItem item;
    item.icon = QStringLiteral("timer");
    item.label = QStringLiteral("Auto delay…");
    item.shows = [](const ChatHandle& handle) {
        const Conversation* conversation = handle.conversation();
        if (!conversation || conversation->isHere()) return false;
        // A groupId below 1 means the chat is not a group; in a group the entry needs the right to
        // write there.
        return conversation->groupId() < 1 || conversation->canWriteGroup();
    };
    item.run = [](QWidget* context, const ChatHandle& handle) {
        return askAutoDelay(context, handle.key, engineOf(handle), Preferences::instance());
    };
    return item;
}

ChatMenuItem messageSoundMenuItem() {
    ChatMenuItem item;
    item.icon = QStringLiteral("music_note");
    item.label = QStringLiteral("Message sound…");
    item.shows = [](const ChatHandle& handle) {
        const Conversation* conversation = handle.conversation();
        return !conversation || !conversation->isHere();
    };
    item.run = [](QWidget* context, const ChatHandle& handle) { return chooseMessageSound(context, handle.key, engineOf(handle)); };
    return item;
}

QWidget* autoDelayCard(QWidget* parent, const QString& key) {
    return autoDelayCard(parent, key, VeltoChat::instance(), Preferences::instance());
}

QWidget* messageSoundCard(QWidget* parent, const QString& key) { return messageSoundCard(parent, key, VeltoChat::instance()); }

// Returns null when the chat is unknown, so callers have to check before placing the card. `chat`
// and `prefs` are held by reference in the handlers and must outlive it.
QWidget* autoDelayCard(QWidget* parent, const QString& key, VeltoChat& chat, Preferences& prefs) {
    if (!chat.conversation(key)) return nullptr;
    // Only the minutes count for this card, so a new message in the chat leaves it untouched while
    // a change from 15 to 0 redraws it.
    const auto shows = [key, &chat] {
        const Conversation* conversation = chat.conversation(key);
        return conversation ? QString::number(conversation->fields().autoDelayMinutes) : QString();
    };
    return following(parent, chat, shows, [key, &chat, &prefs](QWidget* holder) -> QWidget* {
        const Conversation* conversation = chat.conversation(key);
        if (!conversation) return nullptr;
        const qint64 minutes = conversation->fields().autoDelayMinutes;
        QVBoxLayout* layout = nullptr;
        QWidget* body = column(holder, layout);
        layout->addWidget(wrapped(QStringLiteral("Your text messages wait this long before sending. Cancel any before it goes."), body));
        // The setting on a line of its own, so the buttons keep their words on a narrow screen.
        layout->addWidget(bold(minutes > 0 ? QStringLiteral("Now: ") + minutesWords(minutes) : QStringLiteral("Now: off"), body));
        QHBoxLayout* line = row(layout, body);
        line->addStretch();
        auto* change = button(VeltoButton::Kind::filled, minutes > 0 ? QStringLiteral("Change") : QStringLiteral("Turn on"), body);
        QObject::connect(change, &QPushButton::clicked, change, [change, key, &chat, &prefs] {
            startOwnedTask(change, QStringLiteral("auto delay"), [change, key, &chat, &prefs]() -> QCoro::Task<> {
                auto asking = askAutoDelay(change->window(), key, chat, prefs);
                co_await asking;
            });
        });
        line->addWidget(change);
        if (minutes > 0) {
            auto* off = button(VeltoButton::Kind::outlined, QStringLiteral("Turn off"), body);
            QObject::connect(off, &QPushButton::clicked, off, [off, key, &chat] {
                // Taken from the button before the task starts. Storing 0 changes the card, which
                // deletes this button, so the task and its notice hang on the window instead.
                QWidget* window = off->window();
                startOwnedTask(window, QStringLiteral("auto delay"), [window, key, &chat]() -> QCoro::Task<> {
                    auto setting = setDelay(window, key, 0, chat);
                    co_await setting;
                    NotificationBar::show(window, QStringLiteral("Auto delay off."));
                });
            });
            line->addWidget(off);
        }
        return foldCard(holder, QStringLiteral("chat.settings.auto_delay"),
                        {.icon = QStringLiteral("timer"),
                         .title = QStringLiteral("Auto delay"),
                         .subtitle = minutes > 0 ? minutesWords(minutes) : QStringLiteral("Off"),
                         .body = body});
    });
}

QWidget* messageSoundCard(QWidget* parent, const QString& key, VeltoChat& chat) {
    if (!chat.conversation(key)) return nullptr;
    // The sound's name stands for the whole state here, as it is the only changing text the card
    // shows.
    const auto shows = [key, &chat] {
        const Conversation* conversation = chat.conversation(key);
        return conversation ? soundName(conversation) : QString();
    };
    return following(parent, chat, shows, [key, &chat](QWidget* holder) -> QWidget* {
        const Conversation* conversation = chat.conversation(key);
        if (!conversation) return nullptr;
        const QString name = soundName(conversation);
        QVBoxLayout* layout = nullptr;
        QWidget* body = column(holder, layout);
        layout->addWidget(wrapped(QStringLiteral("The sound their messages make when they come in: on their notification, and in "
                                                 "the app while another screen shows. Kept on this device."),
                                  body));
        QHBoxLayout* line = row(layout, body);
        line->addWidget(bold(QStringLiteral("Now: ") + name, body));
        line->addStretch();
        auto* change = button(VeltoButton::Kind::filled, QStringLiteral("Change"), body);
        QObject::connect(change, &QPushButton::clicked, change, [change, key, &chat] {
            // The window owns the task because a new sound redraws the card and deletes this
            // button while the chosen sound may still be playing.
            QWidget* window = change->window();
            startOwnedTask(window, QStringLiteral("message sound"), [window, key, &chat]() -> QCoro::Task<> {
                auto choosing = chooseMessageSound(window, key, chat);
                co_await choosing;
            });
        });
        line->addWidget(change);
        return foldCard(holder, QStringLiteral("chat.settings.message_sound"),
                        {.icon = QStringLiteral("music_note"), .title = QStringLiteral("Message sound"), .subtitle = name, .body = body});
    });
}

QWidget* profileNotificationsCard(QWidget* parent, qint64 userId) {
    return profileNotificationsCard(parent, userId, VeltoChat::instance());
}

QWidget* profileNotificationsCard(QWidget* parent, qint64 userId, VeltoChat& chat) {
    // No card for an invalid id or for the member's own profile.
    if (userId < 1 || userId == chat.me()) return nullptr;
    // The key is computed from the id alone, so the card can be built and can watch for a chat
    // that does not exist yet.
    const QString key = Conversation::keyFor(userId);
    // Whether there is a chat, its mute and mute end, and its sound.
    const auto shows = [key, &chat] {
        const Conversation* conversation = chat.conversation(key);
        const bool muted = conversation && conversation->fields().muted;
        const std::optional<Timestamp> end = muted ? chat.chatSettings().muteEnd(key) : std::nullopt;
        // The parts are joined with a control character, so that neighbouring values cannot run
        // together into the same text. The end is included in milliseconds: going from a mute of 1
        // hour to one of 8 hours redraws the card although it stays muted.
        return QStringList{conversation ? QStringLiteral("chat") : QString(), muted ? QStringLiteral("muted") : QString(),
                           end ? QString::number(end->millis()) : QString(), soundName(conversation)}
            .join(QChar(0x1f));
    };
    return following(parent, chat, shows, [key, userId, &chat](QWidget* holder) -> QWidget* {
        const Conversation* conversation = chat.conversation(key);
        const bool muted = conversation && conversation->fields().muted;
        const std::optional<Timestamp> end = muted ? chat.chatSettings().muteEnd(key) : std::nullopt;
        // A mute without an end is the lasting one. The same status also goes into the card's
        // subtitle, so it can be read while the card is folded.
        const QString status = !muted ? QStringLiteral("Announced")
                               : end  ? QStringLiteral("Muted until ") + velto_when::chatWhen(end)
                                      : QStringLiteral("Muted always");
        const QString sound = soundName(conversation);
        const Theme& theme = Theme::of(holder);
        QVBoxLayout* layout = nullptr;
        QWidget* body = column(holder, layout);
        layout->addWidget(bold(QStringLiteral("Mute"), body));
        layout->addWidget(wrapped(status, body));
        auto* chips = new QWidget(body);
        auto* flow = new FlowLayout(chips, theme.metrics.spacing.s, theme.metrics.spacing.s);
        flow->setContentsMargins(0, 0, 0, 0);
        auto addChip = [&](const QString& label, bool selected, bool on, std::optional<std::chrono::seconds> forHow) {
            auto* chip = new Chip(label, true, chips);
            chip->setAccessibleName(label);
            chip->setSelected(selected);
            QObject::connect(chip, &Chip::tapped, chip, [chip, userId, on, forHow, &chat] {
                // Started on the window, since the mute redraws the card and deletes the chip that
                // was tapped.
                startOwnedTask(chip->window(), QStringLiteral("mute"), [userId, on, forHow, &chat]() -> QCoro::Task<> {
                    auto muting = muteMember(userId, on, forHow, chat);
                    co_await muting;
                });
            });
            flow->addWidget(chip);
        };
        addChip(QStringLiteral("Off"), !muted, false, std::nullopt);
        // Only "Always" can appear selected here, for a mute with no end. A timed mute selects no
        // chip, because the stored end does not tell which length was chosen; the status line
        // shows the end instead.
        for (const Mute& mute : mutes()) addChip(mute.label, !mute.forHow && muted && !end, true, mute.forHow);
        layout->addWidget(chips);
        auto* divider = new QFrame(body);
        divider->setFrameShape(QFrame::HLine);
        layout->addWidget(divider);
        layout->addWidget(bold(QStringLiteral("Message sound"), body));
        QHBoxLayout* line = row(layout, body);
        // From here on this label hides the function soundName, which is why the text was fetched
        // into `sound` earlier.
        auto* soundName = new QLabel(sound, body);
        soundName->setTextFormat(Qt::PlainText);
        line->addWidget(soundName);
        line->addStretch();
        auto* change = button(VeltoButton::Kind::filled, QStringLiteral("Change"), body);
        QObject::connect(change, &QPushButton::clicked, change, [change, userId, &chat] {
            QWidget* window = change->window();
            startOwnedTask(window, QStringLiteral("message sound"), [window, userId, &chat]() -> QCoro::Task<> {
                // chooseMessageSound returns at once for a key without a conversation, and this
                // card may stand for a member who has none, so the key is taken from
                // conversationWith at the click.
                const QString key = chat.conversationWith(userId).key();
                auto choosing = chooseMessageSound(window, key, chat);
                co_await choosing;
            });
        });
        line->addWidget(change);
        return foldCard(holder, QStringLiteral("profile.notifications"),
                        {.icon = muted ? QStringLiteral("notifications_off") : QStringLiteral("notifications"),
                         .title = QStringLiteral("Notifications"),
                         .subtitle = status + QStringLiteral(" · ") + sound,
                         .body = body});
    });
}

}  // namespace velto
