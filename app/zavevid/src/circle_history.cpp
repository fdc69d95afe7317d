// The circles' history: entries written on this device wait as pending until the service takes
// them, one send at a time across all circles; a refused entry stays on this device only.
#include "account/src/services/kept_json.h"
#include "api_client/src/api_client.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "zavevid/src/velto_circles.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace velto {

// Gives the circle's entries from memory, or reads them from the device once and caches them. The
// other methods here look only in events_, so this has to run before they change or send a list.
QList<CircleEvent> VeltoCircles::readEvents(qint64 circleId) {
    if (const auto held = events_.constFind(circleId); held != events_.constEnd()) return *held;
    const qint64 readFor = accountId_;
    const std::optional<Json> kept =
        KeptJson::read(prefs_, documentKey(QStringLiteral("circle_events_%1").arg(circleId)));
    // The account changed during the read: the result is dropped before it reaches the cache,
    // where it would pass for the new account's history.
    if (readFor != accountId_) return {};
    QList<CircleEvent> events;
    if (kept && kept->is_array()) {
        for (const Json& entry : *kept) {
            if (auto event = CircleEvent::fromJson(entry)) events.append(std::move(*event));
        }
    }
    // An empty list is cached too, so a circle without a kept document is not read again each
    // time.
    events_.insert(circleId, events);
    return events;
}

// Writes the whole list held in memory over the kept one. The list must be loaded first: for a
// circle missing from events_ this would write an empty array.
void VeltoCircles::keepEvents(qint64 circleId) {
    if (accountId_ <= 0) return;
    Json kept = Json::array();
    for (const CircleEvent& event : events_.value(circleId)) kept.push_back(event.toJson());
    KeptJson::write(prefs_, documentKey(QStringLiteral("circle_events_%1").arg(circleId)), kept);
}

void VeltoCircles::setLast(qint64 circleId, const CircleEvent& event) {
    QList<FriendCircle> list = list_;
    for (FriendCircle& circle : list) {
        if (circle.id != circleId) continue;
        // An older entry must not replace a newer last one. Equal times do replace, so an accepted
        // entry can take the place of its pending form.
        if (circle.lastEvent && circle.lastEvent->at > event.at) return;
        circle.lastEvent = event;
        setList(std::move(list));
        return;
    }
}

// Records the entry in memory, on the device and as the circle's last event before anything is
// sent, so a failed call does not lose it. A circle that is not known gets no entry.
QCoro::Task<> VeltoCircles::log(qint64 circleId, QString kind, QString text, QList<qint64> members) {
    if (!byId(circleId)) co_return;
    QList<CircleEvent> events = readEvents(circleId);
    CircleEvent entry;
    entry.kind = kind;
    entry.text = text;
    if (!members.isEmpty()) entry.data = Json{{"members", circleJson::idsJson(members)}};
    entry.at = Clock::nowLocal();
    events.append(entry);
    events_.insert(circleId, events);
    keepEvents(circleId);
    setLast(circleId, entry);
    auto sending = sendPending(circleId);
    co_await sending;
}

QCoro::Task<> VeltoCircles::logFor(QList<qint64> people, QString kind, QString text) {
    // As a set, a person named twice counts once.
    const QSet<qint64> set(people.cbegin(), people.cend());
    if (set.isEmpty()) co_return;
    QPointer<VeltoCircles> self(this);
    // A list of its own: log() replaces the circle list through setLast while this loop is
    // running.
    const QList<FriendCircle> circles = circlesIn(set);
    for (const FriendCircle& circle : circles) {
        if (!self) co_return;
        QList<qint64> concerned;
        for (qint64 member : circle.members) {
            if (set.contains(member)) concerned.append(member);
        }
        auto logging = log(circle.id, kind, text, concerned);
        // Awaited one after the other, because sendPending returns at once while another send runs
        // and would leave the next circle's entry pending.
        co_await logging;
    }
}

// Sends the circle's pending entries in list order until none is left or a call fails. Expects
// events_ to be loaded, which log and refreshEvents see to by calling readEvents first.
QCoro::Task<> VeltoCircles::sendPending(qint64 circleId) {
    // One flag serves all circles. An entry added to the circle being sent is picked up by the
    // running loop; one of another circle stays pending until a later call for that circle.
    if (sending_) co_return;
    sending_ = true;
    QPointer<VeltoCircles> self(this);
    try {
        while (true) {
            // Fetched anew on each round, so entries logged during the last call are seen.
            const QList<CircleEvent> held = events_.value(circleId);
            const auto pending =
                std::find_if(held.cbegin(), held.cend(), [](const CircleEvent& event) { return event.pending(); });
            if (pending == held.cend()) break;
            const CircleEvent entry = *pending;
            Json body{{"kind", entry.kind.toStdString()}, {"text", entry.text.toStdString()}};
            if (!entry.data.empty()) body["data"] = entry.data;
            ApiClient::PostOptions options;
            options.token = token();
            const Json answer =
                co_await api_->post(QStringLiteral("/api/circles/%1/events").arg(circleId), body, options);
            // The object may be gone after the wait; no member may be touched before this check.
            if (!self) co_return;
            const std::optional<CircleEvent> accepted = CircleEvent::fromJson(answer);
            // Goes to the handler just below, like a failed call.
            if (!accepted) throw ApiException(ApiError::server, QStringLiteral("The service sent back something unexpected."));
            // Replace that very entry: the list may have grown while the call ran.
            QList<CircleEvent> events = events_.value(circleId);
            for (CircleEvent& event : events) {
                if (event.pending() && event.kind == entry.kind && event.text == entry.text && event.at == entry.at &&
                    event.data == entry.data) {
                    event = *accepted;
                    // Only one entry is replaced per answer: of two identical pending entries, the
                    // second is sent on the next round.
                    break;
                }
            }
            events_.insert(circleId, events);
            keepEvents(circleId);
            setLast(circleId, *accepted);
        }
    } catch (const ApiException& failure) {
        if (!self) co_return;
        // These two answers mark every pending entry of the circle, not just the one sent. After
        // other failures the entries stay pending and the next call tries them again.
        if (failure.status == 404 || failure.status == 422) markRefused(circleId);
        debugLine(QStringLiteral("circle history: ") + failure.message);
    } catch (const std::exception& failure) {
        if (!self) co_return;
        debugLine(QStringLiteral("circle history: ") + QString::fromUtf8(failure.what()));
    }
    // Reached after success and after either handler, or no later send could start. The early
    // returns skip it only when the object that holds the flag is gone.
    sending_ = false;
}

// The service will never take these: they stay on this device only.
void VeltoCircles::markRefused(qint64 circleId) {
    QList<CircleEvent> events = events_.value(circleId);
    for (CircleEvent& event : events) {
        if (!event.pending()) continue;
        event.id = CircleEvent::kLocal;
        event.deviceName.clear();
    }
    events_.insert(circleId, events);
    keepEvents(circleId);
}

// Replaces the held history with the service's answer, carries over entries that the answer cannot
// know yet, and then sends what is still pending. This is how entries left by an earlier failed
// send get another try.
QCoro::Task<> VeltoCircles::refreshEvents(qint64 circleId) {
    QPointer<VeltoCircles> self(this);
    // The service's events known here before asking: one it accepted while the answer was on its
    // way is missing from that answer, yet must not be lost.
    QSet<qint64> knownBefore;
    for (const CircleEvent& event : readEvents(circleId)) knownBefore.insert(event.id);
    try {
        ApiClient::GetOptions options;
        options.token = token();
        options.query = {{QStringLiteral("limit"), QStringLiteral("500")}};
        const Json answer = co_await api_->get(QStringLiteral("/api/circles/%1/events").arg(circleId), options);
        if (!self) co_return;
        QList<CircleEvent> history;
        if (const Json* events = json::member(answer, "events"); events && events->is_array()) {
            for (const Json& entry : *events) {
                if (auto event = CircleEvent::fromJson(entry)) history.append(std::move(*event));
            }
        }
        QSet<qint64> answered;
        for (const CircleEvent& event : history) answered.insert(event.id);
        bool anyPending = false;
        for (const CircleEvent& event : events_.value(circleId)) {
            // With 4 and 5 known before, and 6 accepted while an answer of 4 and 5 was on its way,
            // 6 is kept. Had 5 been missing from the answer, it would be let go, since it was
            // known before the question.
            const bool acceptedMeanwhile =
                event.id > 0 && !knownBefore.contains(event.id) && !answered.contains(event.id);
            if (!event.pending() && !acceptedMeanwhile) continue;
            history.append(event);
            anyPending = anyPending || event.pending();
        }
        // Stored before changed() is emitted, so listeners that ask for the events get the new
        // list.
        events_.insert(circleId, history);
        keepEvents(circleId);
        emit changed();
        if (anyPending) {
            auto sending = sendPending(circleId);
            co_await sending;
        }
    } catch (const std::exception& failure) {
        if (!self) co_return;
        debugLine(QStringLiteral("circle history: ") + QString::fromUtf8(failure.what()));
    }
}

// Gives the history with a "created" entry in front, made up when the list does not start with
// one. It reads memory only, so kept entries show once readEvents has loaded them.
QList<CircleEvent> VeltoCircles::eventsOf(qint64 circleId) const {
    QList<CircleEvent> events = events_.value(circleId);
    if (!events.isEmpty() && events.first().kind == QLatin1String("created")) return events;
    CircleEvent created;
    created.kind = QStringLiteral("created");
    const std::optional<FriendCircle> circle = byId(circleId);
    // The best time known: the circle's own, else that of the first entry held, else now.
    if (circle && circle->createdAt) created.at = *circle->createdAt;
    else if (!events.isEmpty()) created.at = events.first().at;
    else created.at = Clock::nowLocal();
    // Added to the returned copy only, so the made-up entry is neither kept nor sent.
    events.prepend(created);
    return events;
}

}  // namespace velto
