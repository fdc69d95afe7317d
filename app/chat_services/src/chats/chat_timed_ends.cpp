/*
 * Keeps one stored end time and one timer for each pair of kind and user id, and runs the handler
 * of that kind when the time comes. Loading an account drops the previous account's timers and
 * ends, then rebuilds both from its kept document. Setting or clearing an end updates the timer
 * and the list together, emits the change and writes the document whole. A finished handler clears
 * its end through the same path, while a missing or failing one only re-arms the timer.
 */
#include "chat_services/src/chats/chat_timed_ends.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <algorithm>

namespace velto {

namespace {

// About the year 2286 in milliseconds: no end lies further from 1970 either way.
constexpr qint64 kFarthestEnd = 10'000'000'000'000;

// The app's account and its kept documents.
class AppAccount final : public ChatTimedEnds::Account {
public:
    qint64 userId() override {
        const VeltoAccount& account = VeltoAccount::instance();
        return account.signedIn() ? account.account()->userId : qint64(0);
    }
    void follow(std::function<void()> changed) override {
        // Nothing here disconnects, so whatever the callback captures must stay valid for as long
        // as the account signals.
        QObject::connect(&VeltoAccount::instance(), &VeltoAccount::changed, &VeltoAccount::instance(),
                         [changed = std::move(changed)] { changed(); });
    }
    std::optional<Json> read(const QString& key) override { return KeptJson::read(key); }
    void write(const QString& key, const Json& value) override { KeptJson::write(key, value); }
};

// A decimal user id; none for anything else.
std::optional<qint64> userIdOf(const std::string& text) {
    bool ok = false;
    const qint64 id = QString::fromStdString(text).toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return id;
}

}  // namespace

ChatTimedEnds::ChatTimedEnds(Account& account, QObject* parent) : QObject(parent), account_(account) {}

ChatTimedEnds& ChatTimedEnds::instance() {
    static AppAccount account;
    // Never deleted, so no timers are torn down during static destruction at exit.
    static ChatTimedEnds* ends = new ChatTimedEnds(account);
    return *ends;
}

void ChatTimedEnds::start() {
    if (!started_) {
        started_ = true;
        account_.follow([this] { load(); });
    }
    load();
}

void ChatTimedEnds::load() {
    const qint64 userId = account_.userId();
    if (userId == loadedUser_) return;
    // Set before the read, so that a load nested inside it for another account can be noticed
    // afterwards.
    loadedUser_ = userId;
    timers_.clear();  // a Timer cancels itself when it goes
    ends_.clear();
    if (userId > 0) {
        const std::optional<Json> document = account_.read(KeptJson::accountKey(userId, documentName));
        if (loadedUser_ != userId) return;  // another account came in while reading
        if (document) takeDocument(*document);
    }
    emit changed();
}

void ChatTimedEnds::takeDocument(const Json& document) {
    if (!document.is_object()) return;
    for (const auto& [kindText, inner] : document.items()) {
        if (!inner.is_object()) continue;
        const QString kind = QString::fromStdString(kindText);
        for (const auto& [idText, value] : inner.items()) {
            const std::optional<qint64> userId = userIdOf(idText);
            // A damaged end (not a number, or far past any real date, where its microseconds
            // would overflow) drops its entry alone.
            const std::optional<qint64> millis = json::wholeNumber(value);
            if (!userId || !millis || *millis > kFarthestEnd || *millis < -kFarthestEnd) continue;
            const Timestamp end = Timestamp::fromMillis(*millis);
            // Looked up per entry, so a kind whose entries are all dropped gets no group.
            KindEnds* ends = kindOf(kind);
            if (!ends) ends = &ends_.emplace_back(KindEnds{kind, {}});
            auto& list = ends->ends;
            // Two texts can give one id, such as "7" and "07"; the one read later wins, and its
            // timer replaces the earlier one.
            std::erase_if(list, [&](const auto& entry) { return entry.first == *userId; });
            list.emplace_back(*userId, end);
            arm(kind, *userId, end);
        }
    }
}

void ChatTimedEnds::set(const QString& kind, qint64 userId, std::optional<Timestamp> end) {
    // The old timer goes first, so a cleared or moved end cannot still fire at its former time.
    timers_.erase(timerKey(kind, userId));
    KindEnds* ends = kindOf(kind);
    if (ends) std::erase_if(ends->ends, [&](const auto& entry) { return entry.first == userId; });
    if (end) {
        if (!ends) ends = &ends_.emplace_back(KindEnds{kind, {}});
        ends->ends.emplace_back(userId, *end);
        arm(kind, userId, *end);
    }
    emit changed();
    keep();
}

std::optional<Timestamp> ChatTimedEnds::end(const QString& kind, qint64 userId) const {
    for (const KindEnds& ends : ends_) {
        if (ends.kind != kind) continue;
        for (const auto& [id, at] : ends.ends)
            if (id == userId) return at;
    }
    return std::nullopt;
}

void ChatTimedEnds::arm(const QString& kind, qint64 userId, Timestamp end) {
    // An end that passed while the app was closed gives a negative wait, raised to 0: end 5,000 at
    // time 8,000 is -3,000, so it runs at once.
    const qint64 wait = std::max<qint64>(0, end.millis() - Clock::nowUtc().millis());
    timers_.insert_or_assign(timerKey(kind, userId),
                   Timer::singleShot(std::chrono::milliseconds(wait), [this, kind, userId] {
                       startTask(QStringLiteral("timed end"), runEnd(kind, userId));
                   }));
}

// The kind is taken by value because the coroutine can outlive the timer callback that holds the
// original text.
QCoro::Task<> ChatTimedEnds::runEnd(QString kind, qint64 userId) {
    const qint64 loadedFor = loadedUser_;
    const auto retry = [&] {
        // Only the timer moves; the stored end keeps its time, so after a restart the overdue end
        // runs immediately. An end cleared meanwhile is not armed again.
        if (loadedUser_ == loadedFor && end(kind, userId))
            arm(kind, userId, Clock::nowUtc().plusMillis(std::chrono::milliseconds(kRetryAfter).count()));
    };
    const auto handler = handlers.find(kind);
    if (handler == handlers.end() || !handler->second) {
        retry();
        co_return;
    }
    // A copy keeps the callable and its captures alive across the await, even if the entry in the
    // public map is replaced.
    const Handler run = handler->second;
    std::exception_ptr failure;
    try {
        co_await run(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLine(QStringLiteral("timed end ") + kind + QLatin1Char(' ') + QString::number(userId) + QStringLiteral(": ") +
                  errorText(failure));
        retry();
        co_return;
    }
    // A sign-out or another account while the handler ran has taken this end away already.
    if (loadedUser_ == loadedFor) set(kind, userId, std::nullopt);
}

void ChatTimedEnds::keep() {
    if (loadedUser_ <= 0) return;
    Json document = Json::object();
    for (const KindEnds& ends : ends_) {
        // Clearing the last end of a kind leaves its empty group in memory; it is left out of the
        // document here.
        if (ends.ends.empty()) continue;
        Json inner = Json::object();
        for (const auto& [id, at] : ends.ends) inner[QString::number(id).toStdString()] = at.millis();
        document[ends.kind.toStdString()] = std::move(inner);
    }
    account_.write(KeptJson::accountKey(loadedUser_, documentName), document);
}

// The pointer is valid only until a group is next added, since growing the vector can move them
// all.
ChatTimedEnds::KindEnds* ChatTimedEnds::kindOf(const QString& kind) {
    for (KindEnds& ends : ends_)
        if (ends.kind == kind) return &ends;
    return nullptr;
}

// The id is digits after the last colon, so different pairs never share a key, even if a kind
// holds a colon.
QString ChatTimedEnds::timerKey(const QString& kind, qint64 userId) {
    return kind + QLatin1Char(':') + QString::number(userId);
}

}  // namespace velto
