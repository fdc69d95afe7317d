#pragma once
// The chat engine's view of the device keys: it passes every call on and remembers which
// received bodies came sealed. The service writes its own control lines (edits, deletes,
// clears, group notices) in the clear and refuses them from members, so a line of that kind
// that came sealed was written by a member and must change nothing.
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/velto_emoji.h"

#include <QSet>
#include <deque>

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
        if (opened != line && line.startsWith(QLatin1String("BWE2E1 "))) remember(VeltoEmoji::colour(opened));
        return opened;
    }
    bool isUnreadable(const QString& text) const override { return keys_.isUnreadable(text); }

    // Whether a received body (as the message reader gives it) came out of a sealed one.
    bool cameSealed(const QString& body) const { return seen_.contains(body); }

private:
    static constexpr size_t kept = 4000;

    void remember(const QString& body) const {
        if (seen_.contains(body)) return;
        seen_.insert(body);
        order_.push_back(body);
        if (order_.size() > kept) {
            seen_.remove(order_.front());
            order_.pop_front();
        }
    }

    MessageKeys& keys_;
    mutable QSet<QString> seen_;
    mutable std::deque<QString> order_;
};

}  // namespace velto
