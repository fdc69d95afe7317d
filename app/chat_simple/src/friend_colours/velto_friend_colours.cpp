/*
 * Shares out a limited set of colour places among an account's friends, so that those who talk
 * most with the account get one and no two get the same. The state belongs to one loaded account;
 * calls that change it run ensureLoaded first, which swaps it when another user is signed in.
 * Choices made here, the service's colour and the delayed timer lead to rank, which scores the
 * friends from recent chat lines and lets assign hand out the places. The result is signalled and
 * written to the preferences as one JSON document per account.
 */
#include "chat_simple/src/friend_colours/velto_friend_colours.h"

#include "chat_simple/src/friend_colours/feminine_names.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QVector>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// The most friends that rank picks for a place; those left out have none and drop out of places_.
constexpr int rankedPlaces = 16;
constexpr qint64 horizonMicros = 7776000LL * 1000000;  // 90 days
constexpr qint64 dayMicros = 86400LL * 1000000;

QString documentKey(qint64 userId) { return QStringLiteral("velto.friend.colours.") + QString::number(userId); }

// The service's preferred colour last seen for an account, kept apart from the colours document.
QString serverColourKey(qint64 userId) { return QStringLiteral("velto.friend.colours.server.") + QString::number(userId); }

// The upper bound is excluded: places run from 0 to placeCount - 1.
bool validPlace(int place) { return place >= 0 && place < VeltoFriendColours::placeCount; }

// A JSON number cut to an integer, or none.
std::optional<qint64> truncatedNumber(const Json& value) {
    // 4.9 gives 4, and text or null gives none. The bound on doubles comes before the cast because
    // converting one that doesn't fit into the integer is undefined in C++.
    if (json::isInteger(value)) return value.get<qint64>();
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > 1e15) return std::nullopt;
    return qint64(std::trunc(number));
}

}  // namespace

VeltoFriendColours::VeltoFriendColours(FriendColourSources& sources, quint32 seed) : sources_(sources), random_(seed) {
    scheduleRanking();
}

VeltoFriendColours& VeltoFriendColours::instance() {
    // Without the app's sources: no one is signed in and no ranking runs.
    struct NoSources final : FriendColourSources {
        // With user 0 ensureLoaded returns false, so this stand-by source leaves the store empty.
        qint64 userId() override { return 0; }
        QList<Conversation> conversations() override { return {}; }
        QList<FriendInfo> friends() override { return {}; }
        std::optional<QString> readPreference(const QString&) override { return std::nullopt; }
        bool writePreference(const QString&, const QString&) override { return false; }
        Timestamp now() override { return Timestamp(); }
        void restartTimer(qint64, std::function<void()>) override {}
    };
    static NoSources none;
    // The hook is read on the first call only, so it has to be set before anything asks for the
    // instance. The store is never deleted, which lets late callers use it while the program shuts
    // down.
    static VeltoFriendColours* store = new VeltoFriendColours(hooks.wiring ? hooks.wiring() : none);
    return *store;
}

// The velto:: prefix picks the free function; without it this member would call itself without
// end.
bool VeltoFriendColours::isFeminineName(const QString& name) { return velto::isFeminineName(name); }

void VeltoFriendColours::scheduleRanking() {
    // The callback holds a bare `this`, so the store must outlive the timer. It ranks without
    // force: if nothing moved, there is neither a signal nor a write.
    sources_.restartTimer(rankingDelayMs, [this] {
        if (ensureLoaded()) rank(false);
    });
}

bool VeltoFriendColours::ensureLoaded() {
    const qint64 user = sources_.userId();
    if (user != loadedUser_) load(user);
    return loadedUser_ > 0;
}

void VeltoFriendColours::load(qint64 userId) {
    // Set before the signal at the end, so a listener that calls back into the store finds the
    // account loaded and doesn't start a second load.
    loadedUser_ = userId;
    places_.clear();
    pinned_.clear();
    ranked_.clear();
    rankOf_.clear();
    mine_ = noPlace;
    mineChosen_ = false;
    serverSeen_.reset();
    if (userId <= 0) return;
    const auto text = sources_.readPreference(documentKey(userId));
    if (text) {
        const auto document = json::parse(text->toUtf8());
        if (!document || !document->is_object()) {
            debugLine(QStringLiteral("friend colours: the stored document is not a JSON object"));
        } else {
            const Json* mine = json::member(*document, "mine");
            const auto place = mine ? truncatedNumber(*mine) : std::nullopt;
            if (place && validPlace(int(*place))) {
                mine_ = int(*place);
                mineChosen_ = true;
            }
            // Starts with our own place, so a stored friend on that place is dropped. If two
            // friends are stored on one place, the first one met keeps it.
            QSet<int> taken = {mine_};
            if (const Json* places = json::member(*document, "places"); places && places->is_object()) {
                for (auto it = places->begin(); it != places->end(); ++it) {
                    bool ok = false;
                    const qint64 friendId = QString::fromStdString(it.key()).toLongLong(&ok);
                    const auto value = truncatedNumber(it.value());
                    if (!ok || friendId < 1 || !value || !validPlace(int(*value)) || taken.contains(int(*value))) continue;
                    // Different keys can read as the same number: "7" and "07" are both friend 7,
                    // and the first accepted one counts.
                    if (places_.contains(friendId)) continue;
                    places_.insert(friendId, int(*value));
                    taken.insert(int(*value));
                }
            }
            if (const Json* pins = json::member(*document, "pinned"); pins && pins->is_array()) {
                for (const Json& pin : *pins) {
                    // Read after the places, because a pin only means something for a friend whose
                    // place was accepted.
                    if (json::isInteger(pin) && places_.contains(pin.get<qint64>())) pinned_.insert(pin.get<qint64>());
                }
            }
        }
    }
    emit changed();
}

void VeltoFriendColours::save() {
    if (loadedUser_ <= 0) return;
    Json places = Json::object();
    // Sorted because a hash has no fixed order; equal states then give the same list of pins in
    // the document.
    QList<qint64> ids = places_.keys();
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids) places[QString::number(id).toStdString()] = places_.value(id);
    QList<qint64> pins = pinned_.values();
    std::sort(pins.begin(), pins.end());
    Json pinned = Json::array();
    for (qint64 id : pins) pinned.push_back(id);
    Json document = {{"places", places}, {"pinned", pinned}};
    // Written only for a choice made on this device. Its presence is what load takes as that
    // choice, so a colour adopted from the service must stay out.
    if (mineChosen_) document["mine"] = mine_;
    if (!sources_.writePreference(documentKey(loadedUser_), QString::fromUtf8(json::dump(document)))) {
        debugLine(QStringLiteral("friend colours save: the preferences could not be written"));
    }
}

// For the loaded user this is mine_, even when that is noPlace; a friend without a place gives
// none. It doesn't load, so it answers for the account loaded last.
std::optional<int> VeltoFriendColours::placeOf(qint64 userId) const {
    if (userId > 0 && userId == loadedUser_) return mine_;
    const auto found = places_.constFind(userId);
    return found == places_.cend() ? std::nullopt : std::optional<int>(*found);
}

std::optional<qint64> VeltoFriendColours::holderOf(int place) const {
    for (auto it = places_.cbegin(); it != places_.cend(); ++it) {
        if (it.value() == place) return it.key();
    }
    return std::nullopt;
}

QList<qint64> VeltoFriendColours::byRank(const QList<qint64>& userIds) const {
    QList<qint64> unique;
    QSet<qint64> seen;
    for (qint64 id : userIds) {
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    }
    // Unranked ids share one value beyond all ranks, and the stable sort leaves them in the order
    // given. With 5 ranked 0 and 9 ranked 1, the input 7, 9, 5, 7, 3 gives 5, 9, 7, 3.
    const auto rankOf = [this](qint64 id) { return rankOf_.value(id, int(rankOf_.size()) + placeCount); };
    std::stable_sort(unique.begin(), unique.end(), [&](qint64 a, qint64 b) { return rankOf(a) < rankOf(b); });
    return unique;
}

void VeltoFriendColours::choose(qint64 userId, int place) {
    if (!validPlace(place) || userId <= 0) return;
    ensureLoaded();
    if (place == mine_ || userId == loadedUser_) return;
    // Holder and old place are both read before anything is written, as the swap needs them. If A
    // on 3 takes 5 from B, B moves to 3 and keeps any pin. If A had no place, B loses its place
    // and pin, and rank may find it another.
    const auto holder = holderOf(place);
    const auto old = placeOf(userId);
    if (holder && *holder != userId) {
        if (!old) {
            places_.remove(*holder);
            pinned_.remove(*holder);
        } else {
            places_.insert(*holder, *old);
        }
    }
    places_.insert(userId, place);
    pinned_.insert(userId);
    // Forced, because places_ has already been changed here and rank's comparison with it could
    // find no difference.
    rank(true);
}

void VeltoFriendColours::letChoose(qint64 userId) {
    ensureLoaded();
    // The friend keeps its place for now, but in assign it no longer comes before the preferred
    // colours of others.
    if (pinned_.remove(userId)) rank(true);
}

void VeltoFriendColours::chooseMine(int place, bool publish) {
    if (!validPlace(place)) return;
    ensureLoaded();
    // Set before takeMine, since that saves and the document contains "mine" only with this flag.
    mineChosen_ = true;
    takeMine(place);
    if (publish && hooks.publishMine)
        startTask(QStringLiteral("your colour"), hooks.publishMine(place == noPlace ? std::nullopt : std::optional<int>(place)));
}

void VeltoFriendColours::takeMine(int place) {
    if (place == mine_) {
        // The place is the same but mineChosen_ may have changed, and that has to reach the
        // document.
        save();
    } else {
        // A friend on the wanted place gets our old one in exchange, so this must run before mine_
        // is overwritten.
        if (const auto holder = holderOf(place)) places_.insert(*holder, mine_);
        mine_ = place;
        rank(true);
    }
}

void VeltoFriendColours::adoptServerMine(int colour, bool changed) {
    ensureLoaded();
    // A choice made on this device stands until the service's colour really changes.
    if (mineChosen_ && !changed) return;
    // The service's colour is no choice made on this device: a later start takes the service's
    // colour again instead of holding on to this one.
    mineChosen_ = false;
    takeMine(colour >= 0 && colour < noPlace ? colour : noPlace);
}

void VeltoFriendColours::readServerProfile(std::optional<int> colour) {
    ensureLoaded();
    if (!colour) {
        // Forgets what this run saw, so the next colour that arrives is treated as a first read
        // again.
        serverSeen_.reset();
        return;
    }
    // The first read of a run compares with the colour an earlier run last saw, so that a change
    // made elsewhere while this device was closed counts as changed.
    const bool first = !serverSeen_;
    const std::optional<int> before = first ? keptServerColour() : serverSeen_;
    // With 4 kept and 7 read now, this is true and 7 replaces even a choice made here. With 4 kept
    // and 4 read, or nothing kept, it is false, and the colour is adopted only if none was chosen
    // here.
    const bool changed = before && *before != *colour;
    serverSeen_ = *colour;
    if (before != colour && loadedUser_ > 0 &&
        !sources_.writePreference(serverColourKey(loadedUser_), QString::number(*colour))) {
        debugLine(QStringLiteral("friend colours: the service's colour could not be kept"));
    }
    if (first || changed) adoptServerMine(*colour, changed);
}

std::optional<int> VeltoFriendColours::keptServerColour() const {
    if (loadedUser_ <= 0) return std::nullopt;
    const auto text = sources_.readPreference(serverColourKey(loadedUser_));
    bool ok = false;
    const int colour = text ? text->toInt(&ok) : 0;
    return ok ? std::optional<int>(colour) : std::nullopt;
}

const QHash<qint64, double>& VeltoFriendColours::countsOf(const Conversation& conversation, Timestamp now, qint64 today) {
    const auto identity = conversation.identity().lock();
    ChatCounts& entry = counts_[identity.get()];
    // The address alone isn't enough as a key: a new object can get the address of one that is
    // gone. The weak pointer shows whether it is still the same one, and a new day forces a
    // recount because the weights fade.
    if (entry.identity.lock() == identity && entry.day == today) return entry.weights;
    entry = ChatCounts{identity, today, {}};
    const ChatLines& lines = conversation.lines();
    const bool group = conversation.groupId() >= 1;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const ChatLine& line = lines[i];
        // Stops at the first line that is too old, which relies on the lines being in time order
        // with the newest last.
        if (line.at.micros() < now.micros() - horizonMicros) break;
        if (line.notice && !line.call) continue;
        // A line dated in the future counts as age 0, so no weight exceeds 1.
        const qint64 ageMinutes = std::max<qint64>(0, (now.micros() - line.at.micros()) / 60000000);
        // Halves every 720 hours, which is 30 days: a line from now weighs 1, one of 30 days 0.5,
        // and one at the 90-day horizon 0.125.
        const double weight = std::pow(0.5, (double(ageMinutes) / 60.0) / 720.0);
        if (!group) {
            // In a direct chat the lines of both sides count for the friend. In a group only the
            // sender's own lines do, at half weight, and ours count for no one.
            if (conversation.userId() >= 1) entry.weights[conversation.userId()] += weight;
        } else if (!line.fromMe && line.fromUserId >= 1) {
            entry.weights[line.fromUserId] += weight / 2;
        }
    }
    return entry.weights;
}

QHash<qint64, double> VeltoFriendColours::scores(const QList<FriendInfo>& friends) {
    QSet<qint64> friendIds;
    for (const FriendInfo& f : friends) friendIds.insert(f.userId);
    const Timestamp now = sources_.now();
    // Rounds down for times before 1970 too: -1 microsecond is day -1, where plain division would
    // give 0 and merge two days.
    const qint64 today = now.micros() >= 0 ? now.micros() / dayMicros : (now.micros() - dayMicros + 1) / dayMicros;
    QHash<qint64, double> result;
    const QList<Conversation> conversations = sources_.conversations();
    QSet<const void*> alive;
    for (const Conversation& conversation : conversations) {
        alive.insert(conversation.identity().lock().get());
        if (conversation.isSelf()) continue;
        const auto& weights = countsOf(conversation, now, today);
        for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
            // Filtered here and not in countsOf, so the cached counts stay usable when the friend
            // list changes.
            if (friendIds.contains(it.key())) result[it.key()] += it.value();
        }
    }
    // Counts of chats that were replaced or removed are never asked for again.
    for (auto it = counts_.begin(); it != counts_.end();) {
        it = alive.contains(it.key()) ? std::next(it) : counts_.erase(it);
    }
    return result;
}

void VeltoFriendColours::rank(bool force) {
    // If the user has changed since the load, ranking would mix one account's places with
    // another's friends.
    if (loadedUser_ <= 0 || sources_.userId() != loadedUser_) return;
    const QList<FriendInfo> friendList = sources_.friends();
    // An empty list must not reach assign, which would return no places and so wipe those stored.
    // A forced call still signals and saves the change its caller made.
    if (friendList.isEmpty()) {
        if (force) {
            emit changed();
            save();
        }
        return;
    }
    QHash<qint64, FriendInfo> friends;
    QList<qint64> order;
    for (const FriendInfo& f : friendList) {
        if (f.userId <= 0 || friends.contains(f.userId)) continue;
        friends.insert(f.userId, f);
        order.append(f.userId);
    }
    const QHash<qint64, double> score = scores(friendList);
    std::sort(order.begin(), order.end(), [&](qint64 a, qint64 b) {
        const double sa = score.value(a), sb = score.value(b);
        if (sa != sb) return sa > sb;
        // On equal scores a friend who has a place goes first, then the lower id, so the order is
        // the same each time and colours don't jump between silent friends.
        const bool ha = places_.contains(a), hb = places_.contains(b);
        if (ha != hb) return ha;
        return a < b;
    });

    QSet<qint64> pinnedCandidates;
    for (qint64 id : pinned_) {
        if (friends.contains(id)) pinnedCandidates.insert(id);
    }
    // Pinned friends take their seats first, the rest fill up by score. With 20 friends and pins
    // on the 18th and 20th, those two and the first 14 are chosen.
    QSet<qint64> chosen;
    for (qint64 id : order) {
        if (chosen.size() < rankedPlaces && pinnedCandidates.contains(id)) chosen.insert(id);
    }
    for (qint64 id : order) {
        if (chosen.size() >= rankedPlaces) break;
        chosen.insert(id);
    }
    QList<qint64> ranked;
    for (qint64 id : order) {
        if (chosen.contains(id)) ranked.append(id);
    }

    // assign reads the old places through placeOf, so places_ may only be replaced after it
    // returns.
    const QHash<qint64, int> newPlaces = assign(ranked, friends, pinnedCandidates);
    ranked_ = ranked;
    rankOf_.clear();
    for (int i = 0; i < ranked.size(); ++i) rankOf_.insert(ranked[i], i);
    QSet<qint64> keptPins;
    for (qint64 id : pinnedCandidates) {
        // A pin lasts only while the friend is still on the pinned place; one who had to move, or
        // got none, loses it.
        if (newPlaces.contains(id) && places_.contains(id) && newPlaces.value(id) == places_.value(id)) keptPins.insert(id);
    }
    // Comparing sizes is enough, because keptPins holds nothing that wasn't in pinned_.
    const bool pinsChanged = keptPins.size() != pinned_.size();
    pinned_ = keptPins;
    if (force || pinsChanged || newPlaces != places_) {
        places_ = newPlaces;
        emit changed();
        save();
    }
}

QHash<qint64, int> VeltoFriendColours::assign(const QList<qint64>& ranked, const QHash<qint64, FriendInfo>& friends,
                                              const QSet<qint64>& pinnedCandidates) {
    QHash<qint64, int> placed;
    QSet<int> used = {mine_};
    // A place that is taken is skipped silently, leaving the friend to a later pass. The passes
    // run from the strongest claim to the weakest: pin, preferred colour, present place, any free
    // one. If two friends prefer 4, the higher ranked gets it and the other keeps its present
    // place or gets a free one.
    const auto give = [&](qint64 id, std::optional<int> place) {
        if (!place || used.contains(*place)) return;
        placed.insert(id, *place);
        used.insert(*place);
    };
    for (qint64 id : ranked) {
        if (pinnedCandidates.contains(id)) give(id, placeOf(id));
    }
    for (qint64 id : ranked) {
        const auto preferred = friends.value(id).preferredColour;
        if (!placed.contains(id) && preferred && *preferred >= 0 && *preferred < noPlace) give(id, preferred);
    }
    for (qint64 id : ranked) {
        if (!placed.contains(id)) give(id, placeOf(id));
    }
    for (qint64 id : ranked) {
        // freeFor gives none when every place is used, and the friend is then missing from the
        // result.
        if (!placed.contains(id)) give(id, freeFor(friends.value(id), used));
    }
    return placed;
}

std::optional<int> VeltoFriendColours::freeFor(const FriendInfo& friendInfo, const QSet<int>& used) {
    const QString name = friendInfo.nickname.trimmed().isEmpty() ? friendInfo.displayName : friendInfo.nickname;
    static const QVector<int> feminine = {6, 9, 10, 12, 14, 15};
    static const QVector<int> other = {3, 5, 7, 8, 11, 13};
    static const QVector<int> neutral = {0, 1, 2, 4};
    static const QVector<int> all = [] {
        QVector<int> places;
        for (int place = 0; place < placeCount; ++place) places.append(place);
        return places;
    }();
    // The group that fits the name is tried first, then the neutral one, then every place, so a
    // friend goes without only when nothing at all is free.
    for (const QVector<int>* group : {isFeminineName(name) ? &feminine : &other, &neutral, &all}) {
        QVector<int> free;
        for (int place : *group) {
            if (!used.contains(place)) free.append(place);
        }
        // Also keeps the upper bound of the draw from becoming -1, which the distribution doesn't
        // allow. With 6 and 9 used, the first group leaves 10, 12, 14 and 15, each equally likely.
        if (free.isEmpty()) continue;
        std::uniform_int_distribution<qsizetype> pick(0, free.size() - 1);
        return free[pick(random_)];
    }
    return std::nullopt;
}

}  // namespace velto
