#pragma once
// Where each line of a conversation sits, by its id: a table of places, 4 bytes a slot and at
// most three quarters full, filled from the newest line back in slices and carried on as lines
// come in, change or go at the end. A look-up checks the line at the place it finds, so the
// table never answers with another line.
#include "chat_simple/src/models/chat_lines.h"

#include <optional>
#include <vector>

namespace velto {

class LinePlaces {
public:
    // Holds nothing of a conversation of `size` lines, ready to be filled from its end.
    void restart(qsizetype size);
    void clear() { *this = {}; }
    bool started() const { return started_; }
    // The lines [from(), size) are held.
    qsizetype from() const { return from_; }
    // Takes in up to `count` more lines, older than those held.
    void fillOlder(const ChatLines& lines, qsizetype count);
    // Takes in the lines from `shared` of `now` in place of those from there of `before`, the
    // lines before `shared` being the same in both.
    void follow(const ChatLines& before, const ChatLines& now, qsizetype shared);
    // The place of the line, when it is held.
    std::optional<qsizetype> find(const ChatLines& lines, const QString& lineId) const;

private:
    size_t slotOf(const QString& lineId) const;
    void insert(const ChatLines& lines, qsizetype position);
    void remove(const ChatLines& lines, qsizetype position);
    // Makes room for `held` places, placing those held again.
    void grow(const ChatLines& lines, qsizetype held);
    // Each slot is a line's place plus one; 0 is an empty slot.
    std::vector<quint32> slots_;
    qsizetype count_ = 0;
    qsizetype from_ = 0;
    bool started_ = false;
};

}  // namespace velto
