/*
 * Holds two texts per member, last online and last reached, and turns them into a presence only
 * when asked. A stored time therefore passes from today to away without a new value or a signal.
 */
#include "account/src/services/member_presences.h"

#include "api_client/src/server_time.h"
#include "toolkit_core/src/clock.h"

namespace velto {

MemberPresences& MemberPresences::instance() {
    static MemberPresences* shared = new MemberPresences();
    return *shared;
}

bool MemberPresences::merge(QHash<qint64, QString>& values, const Changes& changes) {
    bool changed = false;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (!it.value()) {
            // remove() stands before the || so that it runs even when an earlier entry has already
            // set changed.
            changed = values.remove(it.key()) > 0 || changed;
            continue;
        }
        auto stored = values.find(it.key());
        if (stored != values.end() && *stored == *it.value()) continue;
        values.insert(it.key(), *it.value());
        changed = true;
    }
    return changed;
}

void MemberPresences::update(const Changes& lastOnline, const Changes& reached) {
    // Both merges run before the test; written inside it, a change in the first map would skip the
    // second merge.
    const bool onlineChanged = merge(lastOnline_, lastOnline);
    const bool reachedChanged = merge(reached_, reached);
    if (onlineChanged || reachedChanged) emit changed();
}

void MemberPresences::set(qint64 userId, std::optional<QString> lastOnline, std::optional<QString> reached) {
    update(Changes{{userId, lastOnline}}, Changes{{userId, reached}});
}

std::optional<MemberPresence> MemberPresences::of(qint64 userId) const {
    const auto it = lastOnline_.find(userId);
    return it == lastOnline_.end() ? std::nullopt : presenceOf(*it);
}

std::optional<MemberPresence> MemberPresences::reachedOf(qint64 userId) const {
    const auto it = reached_.find(userId);
    return it == reached_.end() ? std::nullopt : presenceOf(*it);
}

std::optional<MemberPresence> MemberPresences::presenceOf(const std::optional<QString>& value) {
    if (!value || value->isEmpty()) return std::nullopt;
    if (*value == QLatin1String("now")) return MemberPresence::now;
    const std::optional<Timestamp> at = serverTime(*value);
    if (!at) return std::nullopt;
    const qint64 ageMicros = Clock::nowUtc().micros() - at->micros();
    // An age of exactly 86400 s is still today, and one microsecond more is away. A time ahead of
    // the clock has a negative age, which never passes the limit.
    return ageMicros > kTodaySeconds * 1000000 ? MemberPresence::away : MemberPresence::today;
}

}  // namespace velto
