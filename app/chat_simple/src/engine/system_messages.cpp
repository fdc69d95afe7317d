/*
 * Pulls numbered account events page by page, turns them into notice lines and merges them by time
 * into the self chat. No cursor is stored: each fetch derives it from the highest event number
 * among the ids of the lines already there. A page goes through lineOf, then learnName, then the
 * merge, and only lines that were not held before reach announceLocate. The device name found in
 * events or in the device list ends up in the title of the self chat's thread.
 */
#include "chat_simple/src/engine/system_messages.h"

#include "api_client/src/server_time.h"
#include "chat_simple/src/models/user_device_info.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>

#include <algorithm>

namespace velto {

namespace {

constexpr qsizetype threadNameLength = 100;

// Cuts by code points, so a surrogate pair is never split. Sixty emoji followed by sixty letters,
// cut at 100, keep 60 * 2 + 40 = 160 units.
QString firstCodePoints(const QString& text, qsizetype count) {
    qsizetype units = 0;
    for (qsizetype points = 0; units < text.size() && points < count; ++points) {
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    }
    return text.left(units);
}

// Bounds one fetch; a later one goes on from the highest number kept.
constexpr int maxPages = 40;
constexpr size_t pageSize = 500;
constexpr qint64 freshLocateSeconds = 900;
const QString systemPrefix = QStringLiteral("sys");

// Reads back the number that lineOf puts into an id: "sys42" gives 42, while "42" and "sysx" give
// none.
std::optional<qint64> systemNumber(const QString& lineId) {
    if (!lineId.startsWith(systemPrefix)) return std::nullopt;
    bool ok = false;
    const qint64 n = lineId.mid(systemPrefix.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Takes a number as 7 or as " 7 "; a null pointer, another type or unreadable text gives none.
std::optional<qint64> integerOrText(const Json* value) {
    if (!value) return std::nullopt;
    if (json::isInteger(*value)) return value->get<qint64>();
    if (!value->is_string()) return std::nullopt;
    bool ok = false;
    const qint64 n = json::toText(*value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

// Gives none for an event without a positive id, a text or a readable time, since the id, the
// words and the place in the chat depend on them.
std::optional<ChatLine> SystemMessages::lineOf(const Json& event) {
    const qint64 id = json::integerOr(event, "id", 0);
    const QString text = json::text(event, "text");
    if (id <= 0 || text.isEmpty()) return std::nullopt;
    const Json* data = json::member(event, "data");
    const Json* shownAt = data && data->is_object() ? json::member(*data, "shownAt") : nullptr;
    std::optional<Timestamp> at = shownAt ? serverTime(*shownAt) : std::nullopt;
    // Also reached when shownAt is there but cannot be read as a time.
    if (!at) {
        const Json* eventAt = json::member(event, "at");
        at = eventAt ? serverTime(*eventAt) : std::nullopt;
    }
    if (!at) return std::nullopt;
    const Json* kind = json::member(event, "kind");
    ChatLine line;
    // The same event gets the same id on every fetch, which is how runFetch recognises repeats.
    line.id = systemPrefix + QString::number(id);
    line.text = text;
    line.at = *at;
    line.readAt = *at;
    line.threads = {ChatThread::isLocateKind(kind ? *kind : Json()) ? ChatThread::veltoLocate : ChatThread::system};
    line.notice = true;
    Json system = Json::object();
    system["kind"] = kind && kind->is_string() ? *kind : Json("");
    const qint64 deviceId = integerOrText(json::member(event, "deviceId")).value_or(0);
    if (deviceId > 0) system["deviceId"] = deviceId;
    const QString deviceName = json::text(event, "deviceName");
    if (!deviceName.isEmpty()) system["deviceName"] = json::fromText(deviceName);
    if (data && data->is_object() && !data->empty()) system["data"] = *data;
    line.editExtras().system = std::move(system);
    return line;
}

QCoro::Task<> SystemMessages::runFetch() {
    // The events may come back after the engine is gone.
    QPointer<QObject> alive(owner_);
    if (!account_.signedIn()) co_return;
    const qint64 account = account_.me();
    qint64 after = 0;
    // Ids without an event number count as 0: a chat holding sys7, sys12 and an ordinary line asks
    // for what follows 12.
    for (const ChatLine& line : book_.yourself().lines()) after = std::max(after, systemNumber(line.id).value_or(0));
    auto fetching = attempt([&]() -> QCoro::Task<> {
        for (int page = 0; page < maxPages; ++page) {
            auto asking = calls_.systemEvents(after, account_.token());
            const QList<Json> answer = co_await asking;
            if (!alive) co_return;
            const std::vector<Json> events(answer.begin(), answer.end());
            if (account_.me() != account) co_return;  // never one account's events in another's chat
            std::vector<ChatLine> lines;
            for (const Json& event : events) {
                if (auto line = lineOf(event)) lines.push_back(std::move(*line));
            }
            // The cursor moves only through usable lines, so after a page without any the next
            // request would repeat this one.
            if (lines.empty()) break;
            learnName(events);
            // Read after the wait, so the merge keeps lines that were added meanwhile.
            const Conversation self = book_.yourself();
            QSet<QString> held;
            for (const ChatLine& line : self.lines()) held.insert(line.id);
            std::vector<ChatLine> fresh;
            for (const ChatLine& line : lines) {
                if (!held.contains(line.id)) {
                    // Catches an event that comes twice within one page as well.
                    held.insert(line.id);
                    fresh.push_back(line);
                }
                // Lines already held move the cursor too, otherwise a page of repeats would be
                // asked for again.
                after = std::max(after, systemNumber(line.id).value_or(0));
            }
            if (!fresh.empty()) {
                std::vector<ChatLine> all = self.lines().toVector();
                all.insert(all.end(), fresh.begin(), fresh.end());
                // Stable, so lines with equal times keep their order, the held ones before the
                // new.
                std::stable_sort(all.begin(), all.end(), [](const ChatLine& a, const ChatLine& b) { return a.at < b.at; });
                ConversationChanges changes;
                changes.lines = ChatLines(std::move(all));
                book_.put(self.copyWith(changes));
                events_.notice();
                events_.keep();
                announceLocate(fresh);
            }
            // Counts raw events, not lines: a page of 500 with 3 dropped by lineOf is still full
            // and another may follow.
            if (events.size() < pageSize) break;
        }
    });
    // A failure ends the fetch with a debug line; pages merged before it stay in the book.
    if (const Attempt<> fetched = co_await fetching; !fetched) debugLine(QStringLiteral("system messages: ") + errorText(fetched.failure()));
}

void SystemMessages::learnName(const std::vector<Json>& events) {
    const qint64 mine = account_.deviceId();
    if (mine <= 0) return;
    // Walks backwards, so the last event of the page that names this device wins.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        const QString name = json::text(*it, "deviceName").trimmed();
        if (integerOrText(json::member(*it, "deviceId")) == mine && !name.isEmpty()) {
            deviceName_ = name;
            return;
        }
    }
}

std::optional<MessageThreadRef> SystemMessages::selfThreadRef(const Conversation& conversation) const {
    if (!conversation.isSelf()) return std::nullopt;
    return MessageThreadRef{ChatThread::otherDevices, otherDevicesName()};
}

QString SystemMessages::otherDevicesName() const {
    const QString& title = ConversationBook::otherDevicesTitle;
    const QString name = deviceName_.isEmpty() ? title : title + QStringLiteral(" · from ") + deviceName_;
    // The limit covers the whole title, so a long device name loses its end.
    return firstCodePoints(name, threadNameLength);
}

void SystemMessages::announceLocate(const std::vector<ChatLine>& fresh) {
    if (!hooks_.announceLocateEvents || !showNotice_) return;
    // With 900 seconds, an event 14 minutes old is announced and one 16 minutes old is not, which
    // keeps a first fetch of old events quiet.
    const Timestamp since = Clock::nowUtc().plusSeconds(-freshLocateSeconds);
    for (const ChatLine& line : fresh) {
        if (line.threads.contains(ChatThread::veltoLocate) && !(line.at < since)) {
            startTask(QStringLiteral("locate notice"), showNotice_(QStringLiteral("Find device"), line.text));
        }
    }
}

QCoro::Task<> SystemMessages::learnDeviceName() {
    const qint64 mine = account_.deviceId();
    if (mine <= 0 || !deviceName_.isEmpty() || !account_.signedIn()) co_return;
    auto asking = attempt([&] { return guarded(account_.scope(), calls_.devicesOf(account_.me(), account_.token())); });
    const Attempt<QList<UserDeviceInfo>> devices = co_await asking;
    if (!devices) {
        debugLine(QStringLiteral("this device: ") + errorText(devices.failure()));
        co_return;
    }
    for (const UserDeviceInfo& device : *devices) {
        if (device.deviceId == mine) {
            // A blank label leaves the name empty, so a later call asks again.
            deviceName_ = device.label().trimmed();
            break;
        }
    }
}

}  // namespace velto
