#pragma once
// Where each line of the open conversation sits, for the line model's lookups and jumps: by id
// and by server id, filled from the newest line back as far as lookups needed and kept across
// changes (a position is checked when it is read, and a stale one, lines having come in between,
// starts the index again), and the places of every line, filled a slice at a time while the
// loop is idle and carried on after each change.
#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/lines/line_places.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

namespace velto {

class LineLookup {
public:
    // `shown` is the model's conversation, read as it stands at each call; `owner` runs the
    // idle slices.
    LineLookup(const std::optional<Conversation>& shown, QObject& owner);

    const ChatLine* lineById(const QString& lineId, qsizetype near = -1) const;
    const ChatLine* original(const ChatReply& reply, qsizetype near = -1) const;
    // The line's place in the shown conversation.
    std::optional<qsizetype> positionOf(const QString& lineId) const;
    // Whether every line's place is known, so a jump anywhere finds its line at once.
    bool placesKnown() const { return places_.started() && places_.from() == 0; }

    // Forgets what was indexed: the conversation was replaced.
    void reindex() const;
    void clearPlaces() { places_.clear(); }
    // Carries the places on after a change (`before`: the lines shown until then). A jump
    // before a line is held reads the lines not held.
    void followPlaces(const ChatLines& before);

private:
    void schedulePlaces();
    const ChatLine* lineAt(qsizetype position, const std::function<bool(const ChatLine&)>& isIt) const;
    const ChatLine* findLine(qsizetype near, const std::function<std::optional<qsizetype>()>& indexed,
                             const std::function<bool(const ChatLine&)>& isIt) const;
    void indexNewLines() const;

    const std::optional<Conversation>& shown_;
    QObject& owner_;
    LinePlaces places_;
    bool placesScheduled_ = false;
    mutable QHash<QString, qsizetype> byId_;
    mutable QHash<qint64, qsizetype> byServerId_;
    // The last line looked for beyond the indexes, and where it was.
    mutable QString farId_;
    mutable qsizetype farPosition_ = -1;
    // The lines [indexedFrom_, indexedTo_) are in the indexes.
    mutable qsizetype indexedFrom_ = 0;
    mutable qsizetype indexedTo_ = 0;
};

}  // namespace velto
