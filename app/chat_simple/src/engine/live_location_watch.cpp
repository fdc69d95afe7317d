#include "chat_simple/src/engine/live_location_watch.h"

#include "chat_simple/src/engine/seen_marks.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

constexpr std::chrono::seconds watchEvery{45};

// The open chat's entry among the screens that show live locations.
const int openChatToken = 0;

}  // namespace

LiveLocationWatch::LiveLocationWatch(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events,
                                     const SeenMarks& seen, const InFront& inFront, QObject* owner)
    : book_(book), calls_(calls), account_(account), events_(events), seen_(seen), inFront_(inFront), owner_(owner) {}

void LiveLocationWatch::opened(const QString& key) {
    timer_ = Timer::periodic(watchEvery, [this] { startTask(QStringLiteral("live locations"), freshenOpen()); }, owner_);
    startTask(QStringLiteral("live locations"), freshenOpen());
    showing(&openChatToken, {key});
}

void LiveLocationWatch::closed() {
    timer_.cancel();
    showing(&openChatToken, {});
}

void LiveLocationWatch::showing(const void* screen, const QSet<QString>& keys) {
    if (keys.isEmpty()) {
        if (shownBy_.erase(screen) == 0) return;
    } else {
        auto held = shownBy_.find(screen);
        if (held != shownBy_.end() && held->second == keys) return;
        shownBy_[screen] = keys;
    }
    QSet<QString> all;
    for (const auto& [owner, shown] : shownBy_) all.unite(shown);
    shownKeys_.setValue(all);
}

QCoro::Task<> LiveLocationWatch::freshenOpen() {
    const std::optional<QString> openKey = seen_.openKey();
    if (!openKey) {
        timer_.cancel();
        co_return;
    }
    const QString key = *openKey;
    const std::optional<bool> inFront = inFront_ ? inFront_() : std::nullopt;
    const Conversation* conversation = book_.find(key);
    if (inFront == false || !account_.signedIn() || !conversation) co_return;
    const ChatLines lines = conversation->lines();
    const Timestamp now = Clock::nowUtc();
    for (const ChatLine& line : lines) {
        const ChatLocation* place = line.location ? &*line.location : nullptr;
        if (line.fromMe || !place || !place->live || place->withheld || !place->liveUntil || !(now < *place->liveUntil)) continue;
        co_await reRead(key, line);
    }
}

QCoro::Task<> LiveLocationWatch::reRead(QString key, ChatLine line) {
    if (line.serverId <= 0) co_return;
    auto reading = attempt([&]() -> QCoro::Task<> {
        auto asking = calls_.location(line.serverId, account_.token());
        const MessageLocation part = co_await asking;
        book_.putLine(key, line.id, [&](const ChatLine& held) -> std::optional<ChatLine> {
            if (!held.location) return held;
            ChatLine fresh = held;
            fresh.location = held.location->withServer(part);
            return fresh;
        });
        events_.notice();
        events_.keep();
    });
    if (const Attempt<> read = co_await reading; !read) debugLine(QStringLiteral("location: ") + errorText(read.failure()));
}

}  // namespace velto
