/*
 * Builds the rows of a chat's menu and carries out the one that was chosen. items() reads the
 * present state and gives each row a value such as "pin" or "switch:2"; run() picks the action by
 * that same text, so the two must agree on the values. openRowMenu() joins them: it shows the
 * rows, redraws them when the appear-offline state arrives, then hands the choice and that state
 * to run(). Actions with a time limit ask for the length first, then make the change, and record
 * the end last. Coroutines that use the page after a wait hold it in a QPointer, because it may be
 * closed meanwhile.
 */
#include "chat_ui/src/chats/chat_actions.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/member_blocking.h"
#include "api_client/src/api_exception.h"
#include "chat_services/src/chats/chat_timed_ends.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "platform/src/json.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/friendly_error.h"
#include "words/src/velto_when.h"

#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace velto {

using namespace velto_when;

namespace {

// Kinds under which the ends are recorded. A person switch is recorded under its own name in the
// same place, so no switch may be named like either of these.
const QString kVoicemail = QStringLiteral("voicemail");
const QString kOffline = QStringLiteral("offline");

// None when no end is recorded, which lets the callers fall back to the row's usual explanation
// with value_or().
std::optional<QString> until(const QString& kind, qint64 userId) {
    const std::optional<Timestamp> end = ChatTimedEnds::instance().end(kind, userId);
    if (!end) return std::nullopt;
    return QStringLiteral("On until ") + chatWhen(*end);
}

// An empty answer and an answer without a length both record no end, so one call serves turning
// off, turning on for good and turning on for a time. A two-hour answer gives now plus 7,200,000
// ms.
void timed(const QString& kind, qint64 userId, const std::optional<HowLong>& answer) {
    std::optional<Timestamp> end;
    if (answer && answer->forHow)
        end = Clock::nowUtc().plusMillis(std::chrono::duration_cast<std::chrono::milliseconds>(*answer->forHow).count());
    ChatTimedEnds::instance().set(kind, userId, end);
}

// Rounds down, so it is exact only for whole hours: 8 hours gives 8, 90 minutes gives 1. None
// means no limit or no answer, which differs from 0.
std::optional<qint64> wholeHours(const std::optional<HowLong>& answer) {
    if (!answer || !answer->forHow) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::hours>(*answer->forHow).count();
}

// Off must give an empty function, not one that returns no widget: ChatActionsCard takes the mere
// presence of a trailing builder as the row being on.
std::function<QWidget*(QWidget*)> onPill(bool on) {
    if (!on) return {};
    return [](QWidget* parent) -> QWidget* { return new VeltoOnOffPill(true, parent); };
}

// The work goes on when the page closes, so a result that arrives after that is dropped without a
// banner.
void say(const QPointer<QWidget>& page, const QString& text) {
    if (page) NotificationBar::show(page, text);
}

}  // namespace

bool ChatActions::person(const Conversation& chat) { return chat.groupId() < 1 && !chat.isSelf() && chat.userId() > 0; }

// The rows are a snapshot with no link to the services, so a caller that wants to show a change
// must call again and replace them. Within one list each value must be unique, because
// ChatActionsCard also uses it as the key that matches old rows to new ones.
std::vector<VeltoMenuItem> ChatActions::items(const Conversation& chat, bool checking, std::optional<bool> offline,
                                              bool chatOnes) {
    const QString& key = chat.key();
    const qint64 peer = chat.userId();
    std::vector<VeltoMenuItem> rows;
    rows.push_back({.icon = "push_pin", .title = "Pin to top", .value = "pin", .enabled = chatOnes,
                    .trailing = onPill(ChatPins::instance().contains(key))});
    rows.push_back({.icon = "notifications_off", .title = "Mute", .value = "mute", .trailing = onPill(chat.fields().muted)});
    if (chat.groupId() < 1 && !chat.isSelf())
        rows.push_back({.icon = "phone_disabled", .title = "Straight to voicemail",
                        .subtitle = until(kVoicemail, peer).value_or(QStringLiteral("Their calls go to voicemail")),
                        .value = "calls", .trailing = onPill(VeltoChat::instance().chatSettings().callsToVoicemail(key))});
    if (person(chat)) {
        const std::vector<ChatPersonSwitch>& switches = VeltoChatHooks::hooks.personSwitches;
        // The value carries the position in the registered list: "switch:1" is the second switch.
        // toggleSwitch() looks it up in that same list, so the order has to hold while the menu is
        // open.
        for (std::size_t index = 0; index < switches.size(); ++index) {
            const ChatPersonSwitch& each = switches[index];
            // The switch's name is also the kind its end is recorded under. A switch without isOn
            // is shown as off.
            rows.push_back({.icon = each.icon, .colour = each.colour, .title = each.name,
                            .subtitle = until(each.name, peer).value_or(each.subtitle),
                            .value = QStringLiteral("switch:") + QString::number(index),
                            .trailing = onPill(each.isOn && each.isOn(peer))});
        }
    }
    if (person(chat)) {
        QString subtitle;
        // With no known state the row is disabled either way; the text tells a running check from
        // one that ended without an answer.
        if (!offline)
            subtitle = checking ? QStringLiteral("Checking…") : QStringLiteral("Could not check just now");
        else
            subtitle = until(kOffline, peer).value_or(QStringLiteral("To them you look offline: no Seen, typing or calls"));
        // A state known from earlier wins over a running check: the row can then be used at once
        // and is not shown as busy. Without one there is nothing to flip, and run() ignores the
        // value too.
        rows.push_back({.icon = "visibility_off", .title = "Appear offline", .subtitle = subtitle, .value = "offline",
                        .enabled = offline.has_value(), .busy = checking && !offline,
                        .trailing = onPill(offline.value_or(false))});
        const bool blocked = BlockedMembers::instance().isBlocked(peer);
        rows.push_back({.icon = "block", .title = blocked ? QStringLiteral("Unblock") : QStringLiteral("Block…"),
                        .subtitle = blocked ? QStringLiteral("Their messages and calls reach you again")
                                            : QStringLiteral("Their messages and calls to you are refused"),
                        .value = "block", .trailing = onPill(blocked)});
    }
    if (!chat.isHere())
        rows.push_back({.icon = "delete_sweep", .title = "Clear or delete chat",
                        .subtitle = person(chat) ? QString() : QStringLiteral("Clear it on all your devices"),
                        .value = "clearOrDelete", .destructive = true, .enabled = chatOnes});
    return rows;
}

// The chat and the value are taken by value because the coroutine can outlast the caller's
// variables. `offline` is the state the menu showed, so the flip starts from what the member saw.
// A value that matches no branch does nothing.
QCoro::Task<> ChatActions::run(QWidget* context, Conversation chat, QString value, std::optional<bool> offline) {
    QPointer<QWidget> page(context);
    const QString name = VeltoChat::instance().nameOf(chat);
    const qint64 peer = chat.userId();
    if (value == QLatin1String("pin")) {
        ChatPins::instance().toggle(chat.key());
    } else if (value == QLatin1String("mute")) {
        try {
            // No text means the question was closed without an answer: nothing was changed and no
            // banner is due.
            const std::optional<QString> text = co_await askMuteChat(context, chat.key(), !chat.fields().muted);
            if (text) say(page, *text);
        } catch (const std::exception& error) {
            say(page, QStringLiteral("Not changed. ") + friendlyError(error));
        }
    } else if (value == QLatin1String("calls")) {
        co_await toggleCalls(context, chat);
    } else if (value == QLatin1String("offline") && offline) {
        std::optional<HowLong> answer;
        // Only turning it on asks for a length. Turning it off goes on with an empty answer.
        if (!*offline) {
            const QString question = QStringLiteral("Appear offline to ") + name + QStringLiteral(" for how long?");
            answer = co_await askHowLong(context, question, FixedRoles::actions.appearOffline);
            if (!answer || !page) co_return;
        }
        try {
            co_await appearOfflineTo(peer, !*offline, answer);
            // The answer is read only on the way to offline, where the check above has made sure
            // that there is one.
            say(page, *offline ? name + QStringLiteral(" sees your Seen and Delivered again.")
                               : QStringLiteral("You appear offline to ") + name + howLongWords(answer->forHow) + QLatin1Char('.'));
        } catch (const std::exception& error) {
            say(page, QStringLiteral("Not changed. ") + friendlyError(error));
        }
    } else if (value.startsWith(QLatin1String("switch:"))) {
        // "switch:" is seven characters long, so "switch:2" passes on "2".
        co_await toggleSwitch(context, peer, name, value.mid(7));
    } else if (value == QLatin1String("block")) {
        // Both ask, act and say how it went themselves.
        BlockedMembers& blocks = BlockedMembers::instance();
        // Both directions share the value "block", so the direction comes from the state at this
        // moment, not from the row's title.
        if (blocks.isBlocked(peer))
            co_await unblockMember(context, peer, name, blocks);
        else
            co_await blockMember(context, peer, name, blocks);
    } else if (value == QLatin1String("clearOrDelete")) {
        co_await clearOrDelete(context, chat);
    }
}

// The service comes first: if it throws, the end recorded earlier stays as it was and the error
// goes to the caller, which shows it.
QCoro::Task<> ChatActions::appearOfflineTo(qint64 userId, bool on, std::optional<HowLong> how) {
    std::optional<int> hours;
    if (on)
        if (std::optional<qint64> whole = wholeHours(how)) hours = int(*whole);
    co_await AppearOffline::instance().setToPeer(userId, on, hours);
    // When turning off, a length that was passed along is ignored and no end is recorded.
    timed(kOffline, userId, on ? how : std::nullopt);
}

void ChatActions::attachSwitchEnds() {
    // A switch without onEnd has no timed form: toggleSwitch() neither asks for a length nor
    // records an end for it.
    for (const ChatPersonSwitch& each : VeltoChatHooks::hooks.personSwitches)
        if (each.onEnd) handleSwitchEnd(each);
}

void ChatActions::handleSwitchEnd(const ChatPersonSwitch& personSwitch) {
    // The lambda keeps its own copy of onEnd, so the handler does not depend on the registered
    // list staying as it is. onEnd is a plain call; the co_return is what makes the lambda a
    // coroutine and gives the handler its Task.
    ChatTimedEnds::instance().handlers[personSwitch.name] = [onEnd = personSwitch.onEnd](qint64 userId) -> QCoro::Task<> {
        onEnd(userId);
        co_return;
    };
}

QCoro::Task<> ChatActions::toggleSwitch(QWidget* context, qint64 peer, QString name, QString index) {
    QPointer<QWidget> page(context);
    bool parsed = false;
    const int at = index.toInt(&parsed, 10);
    const std::vector<ChatPersonSwitch>& switches = VeltoChatHooks::hooks.personSwitches;
    if (!parsed || at < 0 || at >= int(switches.size())) co_return;
    // A copy: the list may change while the question is open.
    const ChatPersonSwitch chosen = switches[std::size_t(at)];
    // Read before the question and kept, since the switch's own run is not told a direction.
    // Without isOn this is true each time.
    const bool turningOn = !(chosen.isOn && chosen.isOn(peer));
    std::optional<HowLong> answer;
    if (turningOn && chosen.onEnd) {
        answer = co_await askHowLong(context, chosen.name + QStringLiteral(" for how long?"), chosen.colour);
        if (!answer || !page) co_return;
        // Set before any end is recorded, so a switch registered after attachSwitchEnds() ran has
        // its handler too.
        handleSwitchEnd(chosen);
    }
    if (chosen.run) co_await chosen.run(context, peer, name);
    // Comes after run, so a switch that throws leaves the recorded end untouched. Turning off
    // passes no end.
    if (chosen.onEnd) timed(chosen.name, peer, turningOn ? answer : std::nullopt);
}

QCoro::Task<> ChatActions::toggleCalls(QWidget* context, Conversation chat) {
    QPointer<QWidget> page(context);
    // Decides the direction for the whole method; it is not read again after the question or the
    // service call.
    const bool on = VeltoChat::instance().chatSettings().callsToVoicemail(chat.key());
    const QString name = VeltoChat::instance().nameOf(chat);
    std::optional<HowLong> answer;
    if (!on) {
        const QString question = name + QStringLiteral("'s calls straight to voicemail for how long?");
        answer = co_await askHowLong(context, question, FixedRoles::actions.remove);
        if (!answer || !page) co_return;
    }
    try {
        // When the calls are to ring again the answer is still empty, so both this call and
        // timed() get no length without a separate case.
        co_await VeltoChat::instance().chatSettings().setCallsToVoicemail(chat.userId(), !on, wholeHours(answer));
        timed(kVoicemail, chat.userId(), answer);
    } catch (const std::exception& error) {
        say(page, QStringLiteral("Not changed. ") + friendlyError(error));
        // Leaves here so that the banner for success does not follow the one for failure.
        co_return;
    }
    say(page, on ? name + QStringLiteral("'s calls ring again.")
                 : name + QStringLiteral("'s calls go to voicemail") + howLongWords(answer->forHow) +
                       QStringLiteral(": they can leave you one, transcribed here."));
}

QCoro::Task<bool> ChatActions::clearOrDelete(QWidget* context, Conversation chat) {
    QPointer<QWidget> page(context);
    const QString name = chat.isSelf() ? QStringLiteral("Yourself") : VeltoChat::instance().nameOf(chat);
    std::optional<QString> explain;
    // For a person there is no explanation, because all the choices are offered. The other chats
    // get one that says why deleting is missing.
    if (chat.groupId() >= 1) explain = QStringLiteral("You stay in the group. To leave, use Group info.");
    else if (!person(chat)) explain = QStringLiteral("Yourself can only be cleared: it is always there.");
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Clear or delete chat");
    menu.subtitle = name;
    menu.explain = explain;
    menu.items.push_back({.icon = "delete_sweep", .title = "Clear messages", .subtitle = "On all your devices. Nobody is told.", .value = "clear"});
    if (person(chat))
        menu.items.push_back({.icon = "delete_outline", .title = "Delete chat",
                              .subtitle = QStringLiteral("On all your devices. ") + name + QStringLiteral(" is not told."),
                              .value = "delete", .destructive = true});
    if (person(chat))
        menu.items.push_back({.icon = "delete_forever", .title = "Delete for both of us",
                              .subtitle = name + QStringLiteral(" is asked to delete theirs too"),
                              .value = "deleteAsk", .destructive = true});
    menu.items.push_back({.icon = "close", .title = "Cancel", .value = "cancel"});
    const std::optional<QVariant> chosen = co_await showVeltoMenuSheet(context, std::move(menu));
    // Closing the sheet gives no choice, and without the page there is nowhere to ask further, so
    // neither touches the chat.
    if (!page || !chosen) co_return false;
    const QString choice = chosen->toString();
    // This path shows its own banners and has its own result, so nothing below may run after it.
    if (choice == QLatin1String("deleteAsk")) co_return co_await deleteAndAsk(context, chat);
    // "cancel" ends here, as does any value that is not one of the two handled below.
    if (choice != QLatin1String("clear") && choice != QLatin1String("delete")) co_return false;
    const bool deleting = choice == QLatin1String("delete");
    try {
        // One call does both jobs; the flag decides whether the chat itself goes as well as its
        // messages.
        co_await VeltoChat::instance().clearChat(chat.key(), deleting);
    } catch (const std::exception& error) {
        say(page, (deleting ? QStringLiteral("Not deleted") : QStringLiteral("Not cleared")) + QStringLiteral(". ") +
                      friendlyError(error));
        co_return false;
    }
    if (deleting) say(page, QStringLiteral("Your chat with ") + name + QStringLiteral(" is deleted from all your devices."));
    else if (chat.isSelf()) say(page, QStringLiteral("Yourself is cleared on all your devices."));
    else say(page, QStringLiteral("Your chat with ") + name + QStringLiteral(" is cleared on all your devices."));
    // Clearing gives false although it succeeded, because the chat is still there. A caller must
    // not read false as a failure.
    co_return deleting;
}

QCoro::Task<bool> ChatActions::deleteAndAsk(QWidget* context, Conversation chat) {
    QPointer<QWidget> page(context);
    const QString name = VeltoChat::instance().nameOf(chat);
    const qint64 peer = chat.userId();
    AppearOffline& offline = AppearOffline::instance();
    const QString action = QStringLiteral("delete it");
    // A false answer ends it before any request is sent.
    if (!co_await appearOnlineFirst(context, peer, action, name, offline)) co_return false;
    // A refusal because the member is hidden from them asks once to appear online and tries once more.
    for (bool firstTry = true;; firstTry = false) {
        try {
            co_await VeltoChat::instance().edits().deleteFromServer(peer);
            say(page, QStringLiteral("Your chat with ") + name + QStringLiteral(" is deleted from all your devices. ") + name +
                          QStringLiteral(" was asked about theirs."));
            co_return true;
        } catch (const ApiException& error) {
            if (!page) co_return false;
            // Only a first refusal with status 409 and the "appearOffline" flag goes on to another
            // try. If the second try gets the same refusal, firstTry is false and it ends with the
            // banner, so at most two requests are sent.
            if (!firstTry || error.status != 409 || !json::flag(error.data, "appearOffline")) {
                say(page, QStringLiteral("Not deleted. ") + friendlyError(error));
                co_return false;
            }
        } catch (const std::exception& error) {
            say(page, QStringLiteral("Not deleted. ") + friendlyError(error));
            co_return false;
        }
        // Placed after the handlers because C++ does not allow co_await inside a catch block. Only
        // the refusal that permits another try reaches this line.
        co_await offline.refusedBy(peer);
        if (!page || !co_await appearOnlineFirst(context, peer, action, name, offline)) co_return false;
    }
}

namespace {

// The row menu's appear-offline state: what is known towards the person, and whether it is
// still being fetched. The menu redraws when it changes.
class RowMenuState : public QObject {
    Q_OBJECT
public:
    RowMenuState(std::optional<bool> offline, bool checking) : offline(offline), checking(checking) {}
    // Both fields are set before the signal, since the redraw it sets off reads both. Passing none
    // still ends the checking.
    void settle(std::optional<bool> value) {
        offline = value;
        checking = false;
        emit changed();
    }
    std::optional<bool> offline;
    bool checking;

signals:
    void changed();
};

// The menu's body, drawn again whenever the state changes.
QWidget* liveRows(QWidget* parent, const Conversation& chat, std::shared_ptr<RowMenuState> state, VeltoMenuSheetParts parts) {
    // The holder stays for as long as the menu is open, and only the sheet inside it is replaced.
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins({});
    const auto draw = [holder, layout, chat, state, parts] {
        // takeAt() hands over the layout item but does not delete its widget, so both have to be
        // deleted or the old rows would stay in the holder.
        while (QLayoutItem* old = layout->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        // The captured parts are needed again at the next redraw, so a copy takes the rows and is
        // moved into the sheet.
        VeltoMenuSheetParts now = parts;
        now.items = ChatActions::items(chat, state->checking, state->offline);
        layout->addWidget(new VeltoMenuSheet(std::move(now), holder));
    };
    // The holder is the context object, so an answer that arrives after the menu has closed no
    // longer draws into deleted widgets.
    QObject::connect(state.get(), &RowMenuState::changed, holder, draw);
    draw();
    return holder;
}

}  // namespace

QCoro::Task<> ChatActions::openRowMenu(QWidget* context, Conversation chat) {
    QPointer<QWidget> page(context);
    const bool isPerson = person(chat);
    // Starts from what the device already knows, so a known state shows before the answer arrives.
    // For a group or Yourself nothing is fetched and checking is false from the start.
    auto state = std::make_shared<RowMenuState>(isPerson ? AppearOffline::instance().toPeer(chat.userId()) : std::nullopt,
                                                isPerson);
    if (isPerson) {
        // The settings answer is what teaches the device the appear-offline state towards them.
        const qint64 peer = chat.userId();
        // The lambda captures nothing and takes its values as parameters on purpose: parameters
        // are copied into the coroutine, while captures would go with the temporary lambda at the
        // end of this statement. The shared pointer keeps the state alive if the menu closes
        // first.
        startTask(QStringLiteral("chat menu"), [](std::shared_ptr<RowMenuState> state, qint64 peer) -> QCoro::Task<> {
            try {
                auto asking = withTimeLimit(VeltoChat::instance().chatSettings().settings(peer), std::chrono::seconds(8));
                const ConversationLimits limits = co_await asking;
                state->settle(limits.appearOffline);
            } catch (...) {
                // Keeps the earlier state and only ends the checking. If that state was none, the
                // row changes from "Checking…" to "Could not check just now" and stays disabled.
                state->settle(state->offline);
            }
        }(state, peer));
    }
    VeltoMenuSheetParts parts;
    parts.title = VeltoChat::instance().nameOf(chat);
    if (chat.groupId() < 1) {
        parts.titleColour = FriendColours::of(context, chat.userId());
        const qint64 peer = chat.userId();
        parts.leading = [peer](QWidget* parent) -> QWidget* {
            return new MemberPicture(MemberPictureOptions{.userId = peer, .radius = 24}, parent);
        };
    } else {
        parts.subtitle = QString::number(chat.fields().memberCount) + QStringLiteral(" people");
        parts.leading = [](QWidget* parent) -> QWidget* {
            return new VeltoIconCircle(QStringLiteral("group"), parent->palette().color(QPalette::Highlight), 48, {}, parent);
        };
    }
    ShowMenuSheet menu;
    // The title and picture travel in the parts, not in the menu, because liveRows() builds the
    // whole sheet anew at each redraw.
    menu.builder = [chat, state, parts](QWidget* parent) { return liveRows(parent, chat, state, parts); };
    const std::optional<QVariant> chosen = co_await showVeltoMenuSheet(context, std::move(menu));
    // Read once the menu has closed, so an answer that came while it was open counts; one that
    // comes later does not alter the action.
    const std::optional<bool> offline = state->offline;
    if (!page || !chosen) co_return;
    co_await run(context, chat, chosen->toString(), offline);
}

QCoro::Task<> ChatActions::openYourselfMenu(QWidget* context) {
    ChatStyle& style = ChatStyle::instance();
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Yourself");
    menu.titleColour = FriendColours::mine(context);
    menu.leading = [](QWidget* parent) -> QWidget* {
        return new MemberPicture(MemberPictureOptions{.userId = VeltoChat::instance().me(), .radius = 24}, parent);
    };
    menu.items.push_back({.icon = "push_pin", .colour = FixedRoles::actions.pin, .title = "Pin to top", .value = "pin",
                          .trailing = onPill(style.keepYourselfAtTop())});
    const std::optional<QVariant> chosen = co_await showVeltoMenuSheet(context, std::move(menu));
    // This pin is a setting of ChatStyle, not an entry in ChatPins as for other chats. It is read
    // again here, so the flip starts from the value at the time of the choice.
    if (chosen && chosen->toString() == QLatin1String("pin")) style.setKeepYourselfAtTop(!style.keepYourselfAtTop());
}

QCoro::Task<std::optional<QString>> askMuteChat(QWidget* context, QString key, std::optional<bool> mute) {
    VeltoChat& engine = VeltoChat::instance();
    // A key such as "u42" names a person by id, and the engine is asked for the conversation with
    // 42 before the lookup below. A key without a positive number after the "u" skips this.
    if (key.startsWith(QLatin1Char('u'))) {
        bool ok = false;
        const qint64 userId = key.mid(1).toLongLong(&ok);
        if (ok && userId > 0) engine.conversationWith(userId);
    }
    const Conversation* chat = engine.conversation(key);
    // A chat the engine does not hold counts as not muted, so flipping it mutes. The pointer is
    // not used after this line, which keeps it from being held across a wait.
    const bool muting = mute.value_or(!(chat && chat->fields().muted));
    if (!muting) {
        co_await engine.chatSettings().setMuted(key, false);
        co_return QStringLiteral("Unmuted.");
    }
    const std::optional<HowLong> answer = co_await askHowLong(context, QStringLiteral("Mute for how long?"));
    // None tells the caller that nothing was changed; a failure of the service is thrown instead.
    if (!answer) co_return std::nullopt;
    ChatSettings::MuteOptions options;
    // An answer without a length leaves the options as they are, which mutes with no end given.
    if (answer->forHow) options.forHow = std::chrono::duration_cast<std::chrono::milliseconds>(*answer->forHow);
    co_await engine.chatSettings().setMuted(key, true, options);
    // The banner's time is read back from the settings, not worked out from the answer, so it
    // shows the end they hold.
    const std::optional<Timestamp> end = engine.chatSettings().muteEnd(key);
    if (!end) co_return QStringLiteral("Muted.");
    co_return QStringLiteral("Muted until ") + chatWhen(*end) + QLatin1Char('.');
}

}  // namespace velto

#include "chat_actions.moc"
