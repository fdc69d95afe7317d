#pragma once
// A fixed account the relay servers are asked for, in tests that fetch relays from the test service.
#include "chat_advanced/src/calls/direct_links/call_relay.h"

#include <QString>
#include <utility>

namespace velto::test {

class FixedAccount final : public CallRelayHost {
public:
    FixedAccount(QString token, qint64 account) : token_(std::move(token)), account_(account) {}
    QString token() const override { return token_; }
    qint64 account() const override { return account_; }

private:
    QString token_;
    qint64 account_;
};

}  // namespace velto::test
