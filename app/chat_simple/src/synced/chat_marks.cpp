/*
 * Carries pin and mute changes to the service and brings the service's marks back. changed stores
 * a mark in a preference first and then tries to send it; sync sends whatever is still stored,
 * fetches the service's marks and applies them once the queue is empty. Marks hold no state, so
 * send reads the pin from ChatPins and the mute from the host at the moment of sending.
 */
#include "chat_simple/src/synced/chat_marks.h"

#include "chat_simple/src/server/path_segment.h"
#include "chat_simple/src/synced/chat_pins.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

namespace {

const QString unsentKey = QStringLiteral("velto_chat.marks.unsent");

// Kept per account: true once a run has sent that account everything this device had pinned or
// muted.
QString uploadedKey(qint64 userId) { return QStringLiteral("velto_chat.marks.uploaded.") + QString::number(userId); }

}  // namespace

ChatMarks::ChatMarks(Preferences& prefs, ApiClient& api, ChatPins& pins, MarksHost& host, QObject* parent)
    : QObject(parent), prefs_(prefs), api_(api), pins_(pins), host_(host) {
    // Listens to toggled, not to ChatPins::changed: apply calls replace, which emits only the
    // latter, so the service's pins are not sent back as marks.
    QObject::connect(&pins_, &ChatPins::toggled, this, [this](const QString& chatKey) { changed("pin", chatKey); });
}

QStringList ChatMarks::unsent() const { return prefs_.getTextList(unsentKey).value_or(QStringList()); }

void ChatMarks::setUnsent(const QStringList& marks) {
    // Throwing stops the callers: changed does not send a mark it couldn't store, and runSync ends
    // before setting the uploaded flag.
    if (!prefs_.setTextList(unsentKey, marks)) throw std::runtime_error("the unsent marks were not written");
}

void ChatMarks::changed(const QString& kind, const QString& chatKey) {
    const QString mark = kind + u'|' + chatKey;
    try {
        QStringList marks = unsent();
        // One mark is enough for several changes of a chat, as the state is read on sending.
        if (!marks.contains(mark)) setUnsent(marks << mark);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("chat marks: ") + QString::fromUtf8(error.what()));
        return;
    }
    const MarksAccount account = host_.account();
    if (account.userId <= 0 || account.token.isEmpty()) return;
    // The mark and token are parameters because a coroutine keeps its parameters in its own frame,
    // while captures would die with the temporary lambda at the first suspension.
    startTask(QStringLiteral("chat marks"), [](ChatMarks* self, QString mark, QString token) -> QCoro::Task<> {
        try {
            auto sending = self->send(mark, token);
            co_await sending;
        } catch (...) {
            debugLine(QStringLiteral("chat marks: not saved on the server: ") + errorText(std::current_exception()));
        }
    }(this, mark, account.token));
}

QCoro::Task<> ChatMarks::send(QString mark, QString token) {
    // Splits at the first bar, so a chat key may hold bars itself: "pin|a|b" is kind "pin", chat
    // "a|b". A mark with no kind is dropped without a call.
    const qsizetype bar = mark.indexOf(u'|');
    if (bar > 0) {
        const QString kind = mark.left(bar);
        const QString chatKey = mark.mid(bar + 1);
        Json body = Json::object();
        if (kind == QLatin1String("pin")) {
            // Before the stored list is read, contains would answer false and the chat would be
            // sent as unpinned.
            auto loading = pins_.load();
            co_await loading;
            body["pinned"] = pins_.contains(chatKey);
        } else {
            const auto muted = host_.mutedChats();
            body["muted"] = muted.contains(chatKey);
            if (muted.contains(chatKey) && muted.value(chatKey)) body["mutedUntil"] = muted.value(chatKey)->millis();
        }
        try {
            auto sending = api_.send(QStringLiteral("PUT"), QStringLiteral("/api/chats/marks/") + pathSegment(chatKey),
                                     body, token);
            co_await sending;
        } catch (const ApiException& error) {
            if (error.status != 422) throw;  // a refused mark counts as done
        }
    }
    // Read again after the awaits, so marks added meanwhile are kept.
    QStringList marks = unsent();
    if (marks.removeAll(mark)) setUnsent(marks);
}

QCoro::Task<> ChatMarks::sync() {
    auto running = run_.run([this] { return runSync(); });
    co_await running;
}

QCoro::Task<> ChatMarks::runSync() {
    const MarksAccount account = host_.account();
    if (account.userId <= 0 || account.token.isEmpty()) co_return;
    try {
        auto loading = pins_.load();
        co_await loading;
        // Before an account's first full upload, what is already pinned or muted here is queued,
        // or apply would undo whatever the service doesn't know.
        if (prefs_.getBool(uploadedKey(account.userId)) != true) {
            QStringList marks = unsent();
            const QStringList pinned = pins_.pinned();
            // Pins are held newest first and sent without a time, so they are queued oldest first:
            // pins a, b go out as b, then a.
            for (auto it = pinned.crbegin(); it != pinned.crend(); ++it)
                if (!marks.contains("pin|" + *it)) marks.append("pin|" + *it);
            for (const QString& chatKey : host_.mutedChats().keys())
                if (!marks.contains("mute|" + chatKey)) marks.append("mute|" + chatKey);
            setUnsent(marks);
        }
        // unsent() returns a copy, so send can rewrite the stored list during the loop.
        for (const QString& mark : unsent()) {
            auto sending = send(mark, account.token);
            co_await sending;
        }
        prefs_.setBool(uploadedKey(account.userId), true);
        ApiClient::GetOptions options;
        options.token = account.token;
        auto getting = api_.get(QStringLiteral("/api/chats/marks"), options);
        const Json answer = co_await getting;
        if (!unsent().isEmpty()) co_return;  // a change came meanwhile: the service's state is older
        if (const Json* marks = json::member(answer, "marks")) apply(*marks);
    } catch (...) {
        debugLine(QStringLiteral("chat marks: ") + errorText(std::current_exception()));
    }
}

// The marks are taken as the full state: an empty array unpins and unmutes every chat, while
// anything but an array changes nothing.
void ChatMarks::apply(const Json& marks) {
    if (!marks.is_array()) return;
    std::vector<std::pair<qint64, QString>> pinned;
    QMap<QString, std::optional<Timestamp>> mutedThere;
    for (const Json& mark : marks) {
        const QString chat = json::text(mark, "chat");
        if (chat.isEmpty()) continue;
        if (const auto at = json::integer(mark, "pinnedAt")) pinned.emplace_back(*at, chat);
        if (json::flag(mark, "muted")) {
            const auto until = json::integer(mark, "mutedUntil");
            mutedThere.insert(chat, until ? std::optional<Timestamp>(Timestamp::fromMillis(*until)) : std::nullopt);
        }
    }
    std::stable_sort(pinned.begin(), pinned.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList order;
    for (const auto& [at, chat] : pinned) order.append(chat);
    pins_.replace(order);

    const auto mutedHere = host_.mutedChats();
    // Chats muted on either side are compared, so one muted only here is unmuted.
    QStringList chats = mutedHere.keys();
    for (const QString& chat : mutedThere.keys())
        if (!chats.contains(chat)) chats.append(chat);
    for (const QString& chat : chats) {
        const bool here = mutedHere.contains(chat);
        const bool there = mutedThere.contains(chat);
        bool differs = here != there;
        if (here && there) {
            const auto a = mutedHere.value(chat);
            const auto b = mutedThere.value(chat);
            // Ends less than 5 s apart count as equal: 4999 ms divides to 4, 5000 ms to 5. A mute
            // with an end always differs from one without.
            differs = bool(a) != bool(b) || (a && b && std::abs(a->millis() - b->millis()) / 1000 >= 5);
        }
        if (differs) host_.setMuted(chat, there, there ? mutedThere.value(chat) : std::nullopt);
    }
}

}  // namespace velto
