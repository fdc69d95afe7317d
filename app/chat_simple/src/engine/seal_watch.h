#pragma once
// The chat engine's view of the device keys: it passes every call on and notes, for each
// received body the message reader opens, whether it came sealed. The service writes its own
// control lines (edits, deletes, clears, group notices) in the clear and refuses them from
// members, so a line of that kind that came sealed was written by a member and must change
// nothing. The reader opens the body of each message it gives back exactly once, in order and
// without waiting, so the last notes taken right after a parse belong to its messages.
#include "chat_simple/src/server/message_keys.h"

#include <deque>
#include <vector>

namespace velto {

class SealWatch final : public MessageKeys {
public:
    explicit SealWatch(MessageKeys& keys) : keys_(keys) {}

    QCoro::Task<QString> lockFor(qint64 userId, QString text) override { return keys_.lockFor(userId, std::move(text)); }
    QCoro::Task<QString> lockForGroup(qint64 groupId, QString text) override {
        return keys_.lockForGroup(groupId, std::move(text));
    }
    QString open(const QString& text, std::optional<qint64> from = std::nullopt) const override {
        return keys_.open(text, from);
    }
    QString openWithin(const QString& line, std::optional<qint64> from = std::nullopt) const override {
        QString opened = keys_.openWithin(line, from);
        notes_.push_back(opened != line);
        if (notes_.size() > kept) notes_.pop_front();
        return opened;
    }
    bool isUnreadable(const QString& text) const override { return keys_.isUnreadable(text); }

    // Whether each of the last `count` opened bodies came sealed, oldest first; a body older
    // than the notes counts as sealed, so nothing unknown passes for the service's.
    std::vector<bool> lastSealed(size_t count) const {
        std::vector<bool> sealed(count, true);
        const size_t known = std::min(count, notes_.size());
        for (size_t i = 0; i < known; ++i) sealed[count - known + i] = notes_[notes_.size() - known + i];
        return sealed;
    }

private:
    static constexpr size_t kept = 2000;

    MessageKeys& keys_;
    mutable std::deque<bool> notes_;
};

}  // namespace velto
