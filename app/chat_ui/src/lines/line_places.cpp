#include "chat_ui/src/lines/line_places.h"

#include <algorithm>
#include <utility>

namespace velto {

void LinePlaces::restart(qsizetype size) {
    slots_.clear();
    count_ = 0;
    from_ = size;
    started_ = true;
}

size_t LinePlaces::slotOf(const QString& lineId) const { return size_t(qHash(lineId)) & (slots_.size() - 1); }

void LinePlaces::grow(const ChatLines& lines, qsizetype held) {
    // Never more than three quarters full, so a look-up reads only a few slots.
    if (held * 4 <= qsizetype(slots_.size()) * 3) return;
    size_t size = 64;
    while (qsizetype(size) * 3 < held * 4) size *= 2;
    const std::vector<quint32> old = std::exchange(slots_, std::vector<quint32>(size, 0));
    count_ = 0;
    for (const quint32 slot : old) {
        if (slot != 0) insert(lines, qsizetype(slot) - 1);
    }
}

void LinePlaces::insert(const ChatLines& lines, qsizetype position) {
    size_t slot = slotOf(lines[position].id);
    while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = quint32(position + 1);
    ++count_;
}

void LinePlaces::remove(const ChatLines& lines, qsizetype position) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t hole = slotOf(lines[position].id);
    while (slots_[hole] != 0 && slots_[hole] != quint32(position + 1)) hole = (hole + 1) & mask;
    if (slots_[hole] == 0) return;
    // The places after it in its run move back into the hole where their look-up still finds them.
    for (size_t next = (hole + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
        const size_t home = slotOf(lines[qsizetype(slots_[next]) - 1].id);
        const bool reachesHole = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        if (!reachesHole) continue;
        slots_[hole] = slots_[next];
        hole = next;
    }
    slots_[hole] = 0;
    --count_;
}

void LinePlaces::fillOlder(const ChatLines& lines, qsizetype count) {
    if (!started_ || from_ == 0) return;
    // Room for the whole chat at the first slice, so the table is not built again on the way.
    grow(lines, lines.size());
    const qsizetype to = std::max<qsizetype>(0, from_ - count);
    while (from_ > to) insert(lines, --from_);
}

void LinePlaces::follow(const ChatLines& before, const ChatLines& now, qsizetype shared) {
    // A change among the lines not held yet moves places of lines held: they are filled again.
    if (shared < from_) {
        restart(now.size());
        return;
    }
    for (qsizetype i = before.size() - 1; i >= shared; --i) remove(before, i);
    if (slots_.empty()) {
        // Nothing is held yet: the table starts at the new end.
        from_ = now.size();
        return;
    }
    grow(now, count_ + now.size() - shared);
    for (qsizetype i = shared; i < now.size(); ++i) insert(now, i);
}

std::optional<qsizetype> LinePlaces::find(const ChatLines& lines, const QString& lineId) const {
    if (slots_.empty()) return std::nullopt;
    for (size_t slot = slotOf(lineId); slots_[slot] != 0; slot = (slot + 1) & (slots_.size() - 1)) {
        const qsizetype position = qsizetype(slots_[slot]) - 1;
        if (position < lines.size() && lines[position].id == lineId) return position;
    }
    return std::nullopt;
}

}  // namespace velto
