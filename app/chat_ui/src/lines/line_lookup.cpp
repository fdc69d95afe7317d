#include "chat_ui/src/lines/line_lookup.h"

#include <algorithm>

namespace velto {

namespace {

// Lines on either side of a row's own that its lookups read before the rest of the chat.
constexpr qsizetype nearLines = 256;
// Lines whose places one turn of the idle loop takes in, a few milliseconds' worth.
constexpr qsizetype placesSlice = 20'000;
// Lines changed at the chat's end whose places are carried on one by one; more start them again.
constexpr qsizetype placesFollowed = 4'096;

}  // namespace

LineLookup::LineLookup(const std::optional<Conversation>& shown, QObject& owner) : shown_(shown), owner_(owner) {}

void LineLookup::followPlaces(const ChatLines& before) {
    if (!shown_) return;
    const ChatLines& now = shown_->lines();
    const qsizetype shared = before.sharedPrefix(now);
    // A long change is filled in again rather than carried on line by line.
    if (!places_.started() || before.size() - shared > placesFollowed || now.size() - shared > placesFollowed) {
        places_.restart(now.size());
    } else {
        places_.follow(before, now, shared);
    }
    schedulePlaces();
}

void LineLookup::schedulePlaces() {
    if (placesScheduled_ || !places_.started() || places_.from() == 0) return;
    placesScheduled_ = true;
    QMetaObject::invokeMethod(&owner_, [this] {
        placesScheduled_ = false;
        if (!shown_) return;
        places_.fillOlder(shown_->lines(), placesSlice);
        schedulePlaces();
    }, Qt::QueuedConnection);
}

void LineLookup::indexNewLines() const {
    if (!shown_) return;
    const ChatLines& lines = shown_->lines();
    if (lines.size() < indexedTo_) reindex();
    // Lines added at the end since the last look are indexed on; the rest stays.
    for (qsizetype i = indexedTo_; i < lines.size(); ++i) {
        const ChatLine& line = lines[i];
        byId_.insert(line.id, i);
        if (line.serverId >= 1 && !byServerId_.contains(line.serverId)) byServerId_.insert(line.serverId, i);
    }
    indexedTo_ = lines.size();
}

void LineLookup::reindex() const {
    // Nothing is indexed until asked for: a chat opens without reading all its lines.
    indexedFrom_ = indexedTo_ = shown_ ? shown_->lines().size() : 0;
    byId_.clear();
    byServerId_.clear();
}

const ChatLine* LineLookup::lineAt(qsizetype position, const std::function<bool(const ChatLine&)>& isIt) const {
    if (!shown_ || position < 0 || position >= shown_->lines().size()) return nullptr;
    const ChatLine& line = shown_->lines()[position];
    return isIt(line) ? &line : nullptr;
}

const ChatLine* LineLookup::findLine(qsizetype near, const std::function<std::optional<qsizetype>()>& indexed,
                                        const std::function<bool(const ChatLine&)>& isIt) const {
    if (!shown_) return nullptr;
    indexNewLines();
    if (const auto position = indexed()) {
        if (const ChatLine* line = lineAt(*position, isIt)) return line;
        // Lines came in between since the index was made.
        reindex();
    }
    const ChatLines& lines = shown_->lines();
    // A row far back looks for lines next to its own (the line a reply quotes, the rest of an
    // album): those not indexed yet around it are read first, and left out of the index, which
    // would otherwise take in the whole chat on the way there.
    if (near >= 0 && near < indexedFrom_) {
        const qsizetype from = std::max<qsizetype>(0, near - nearLines);
        const qsizetype to = std::min(indexedFrom_, near + nearLines + 1);
        for (qsizetype i = near; i >= from; --i) {
            if (isIt(lines[i])) return &lines[i];
        }
        for (qsizetype i = near + 1; i < to; ++i) {
            if (isIt(lines[i])) return &lines[i];
        }
    }
    // Lines not indexed yet are read newest first, as most lookups are for recent lines.
    while (indexedFrom_ > 0) {
        const qsizetype i = --indexedFrom_;
        const ChatLine& line = lines[i];
        byId_.insert(line.id, i);
        if (line.serverId >= 1) byServerId_.insert(line.serverId, i);
        if (isIt(line)) return &line;
    }
    return nullptr;
}

const ChatLine* LineLookup::lineById(const QString& lineId, qsizetype near) const {
    return findLine(near, [&]() -> std::optional<qsizetype> {
                        const auto found = byId_.constFind(lineId);
                        return found == byId_.cend() ? std::nullopt : std::optional(*found);
                    },
                    [&](const ChatLine& line) { return line.id == lineId; });
}

const ChatLine* LineLookup::original(const ChatReply& reply, qsizetype near) const {
    if (!reply.lineId.isEmpty()) {
        if (const ChatLine* line = lineById(reply.lineId, near)) return line;
    }
    if (reply.serverId < 1) return nullptr;
    return findLine(near, [&]() -> std::optional<qsizetype> {
                        const auto found = byServerId_.constFind(reply.serverId);
                        return found == byServerId_.cend() ? std::nullopt : std::optional(*found);
                    },
                    [&](const ChatLine& line) { return line.serverId == reply.serverId; });
}

std::optional<qsizetype> LineLookup::positionOf(const QString& lineId) const {
    if (!shown_) return std::nullopt;
    indexNewLines();
    const ChatLines& lines = shown_->lines();
    if (const auto found = byId_.constFind(lineId); found != byId_.cend()) {
        if (*found < lines.size() && lines[*found].id == lineId) return *found;
        reindex();
    }
    // Lines in neither index yet are read newest first, and left out of the index: a jump far
    // back would otherwise index the whole chat on the way. The last line found so is kept, as
    // a jump looks for it again once its rows are arranged.
    if (farPosition_ >= 0 && farPosition_ < lines.size() && farId_ == lineId && lines[farPosition_].id == lineId) return farPosition_;
    if (const auto placed = places_.find(lines, lineId)) return placed;
    const qsizetype unplaced = places_.started() ? std::min(indexedFrom_, places_.from()) : indexedFrom_;
    for (qsizetype i = unplaced - 1; i >= 0; --i) {
        if (lines[i].id == lineId) {
            farId_ = lineId;
            farPosition_ = i;
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace velto
