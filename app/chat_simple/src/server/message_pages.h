#pragma once
// The pages that receiving gives: one poll, one page of earlier messages, and this app's
// registered connection.
#include "chat_simple/src/server/server_message.h"

#include <QList>
#include <chrono>
#include <optional>

namespace velto {

struct MessagePage {
    QList<ServerMessage> messages{};
    qint64 cursor = 0;
    std::chrono::seconds pollAfter{5};
};

struct HistoryPage {
    QList<ServerMessage> messages{};
    bool more = false;
    std::optional<qint64> before{};  // the id to ask before on the next page
};

struct ServerConnection {
    QString connectionId;
};

}  // namespace velto
