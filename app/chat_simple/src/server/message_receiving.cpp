// Receiving: the poll, this app's connection, the background socket, and paging of earlier
// messages and system events.
#include "chat_simple/src/models/received_bounds.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/message_service.h"

#include "api_client/src/app_in_front.h"
#include "api_client/src/service_address.h"
#include "toolkit_core/src/debug_line.h"

#include <QFutureWatcher>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <deque>
#include <functional>
#include <memory>

namespace velto {

namespace {

HttpHeaders connectionHeader(const std::optional<QString>& connectionId) {
    HttpHeaders headers;
    if (connectionId && !connectionId->isEmpty()) headers.insert(QStringLiteral("X-Connection-Id"), *connectionId);
    return headers;
}

// The background socket over a real WebSocket. A long frame (a friend's sealed line may be
// megabytes, and reading its JSON takes a second) is read on the thread pool; the frames after
// it, and the socket's end, wait their turn behind it.
class WebSocketChannel : public MessageChannel {
public:
    // Signals are connected before open, so nothing the socket reports is missed. The opening is
    // passed straight on, since no frame can come before it; the error and the end go through
    // inTurn so they cannot overtake a frame still being read.
    explicit WebSocketChannel(const QUrl& url) : MessageChannel(url) {
        QObject::connect(&socket_, &QWebSocket::connected, this, &MessageChannel::opened);
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, this, &WebSocketChannel::read);
        // The reason is copied when the error happens, because by the time its turn comes the
        // socket's error string may have changed.
        QObject::connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                         [this](QAbstractSocket::SocketError) { inTurn([this, why = socket_.errorString()] { fail(why); }); });
        QObject::connect(&socket_, &QWebSocket::disconnected, this, [this] { inTurn([this] { emit closed(); }); });
        socket_.open(url);
    }

    void ping() override { socket_.sendTextMessage(QStringLiteral(R"({"type":"ping"})")); }
    void abort() override { socket_.abort(); }
    // The signals are cut first, so the closing socket reports nothing more to this channel. A
    // worker still reading is not stopped: its watcher fills a step that is no longer queued, and
    // that frame is never emitted.
    void close() override {
        QObject::disconnect(&socket_, nullptr, this, nullptr);
        waiting_.clear();
        socket_.close(QWebSocketProtocol::CloseCodeNormal);
    }

private:
    // Counted in UTF-16 units, as QString::size is: a frame of 262143 units is decoded on the
    // spot, one of 262144 goes to the pool.
    static constexpr qsizetype readOnPoolFrom = 256 * 1024;

    // Something the socket said; `say` is empty while its frame is still being read.
    struct Step {
        std::function<void()> say;
    };

    void read(const QString& text) {
        if (text.size() < readOnPoolFrom) {
            // A short frame is decoded at once even when others are ahead of it; only its emission
            // waits.
            SharedSocketFrame decoded = std::make_shared<const SocketFrame>(SocketFrame::decode(text));
            inTurn([this, decoded] { emit frame(decoded); });
            return;
        }
        auto step = std::make_shared<Step>();
        // The empty step takes its place before the worker starts, so later frames line up behind
        // it. With a long A, a short B and a long C, C finishing first emits nothing; when A
        // finishes, A, B and C go out in that order.
        waiting_.push_back(step);
        // The watcher is a child of the channel and goes with it. The worker holds only the text,
        // so a decode that outlives the channel touches nothing of it.
        auto* reading = new QFutureWatcher<SharedSocketFrame>(this);
        QObject::connect(reading, &QFutureWatcherBase::finished, this, [this, reading, step] {
            step->say = [this, decoded = reading->result()] { emit frame(decoded); };
            reading->deleteLater();
            sayWhatIsReady();
        });
        // The worker shares the text rather than copying it.
        reading->setFuture(QtConcurrent::run([text] { return std::make_shared<const SocketFrame>(SocketFrame::decode(text)); }));
    }

    void inTurn(std::function<void()> say) {
        if (waiting_.empty()) {
            say();
            return;
        }
        waiting_.push_back(std::make_shared<Step>(Step{std::move(say)}));
    }

    // Runs steps from the front and stops at the first one still being read. The queue is looked
    // at again after each step, so the channel must still exist when `say` returns.
    void sayWhatIsReady() {
        // A receiver may close this channel from inside `say`, which empties the queue.
        while (!waiting_.empty() && waiting_.front()->say) {
            // Taken out of the queue before it runs, so the closure stays alive here if a
            // receiver's close clears the queue.
            const std::function<void()> say = std::move(waiting_.front()->say);
            waiting_.pop_front();
            say();
        }
    }

    QWebSocket socket_;
    // In the order the socket said it, from the first step still being read.
    std::deque<std::shared_ptr<Step>> waiting_;
};

}  // namespace

// An error text may quote the address, whose query carries the token, so both are replaced before
// listeners get the text. The whole address goes first: once the token inside it had been
// replaced, its forms would no longer match.
void MessageChannel::fail(const QString& why) {
    QString text = why;
    const QString shown = redactedUrl(address_);
    for (const QString& form : {address_.toString(QUrl::FullyEncoded), address_.toString(), address_.toDisplayString()}) {
        // An empty search string would match at every position and scatter the replacement through
        // the text.
        if (!form.isEmpty()) text.replace(form, shown);
    }
    const QUrlQuery query(address_);
    for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyDecoded, QUrl::FullyEncoded}) {
        const QString token = query.queryItemValue(QStringLiteral("token"), form);
        if (!token.isEmpty()) text.replace(token, QStringLiteral("…"));
    }
    emit failed(text, QPrivateSignal());
}

// Anything but an array, including the null passed for a missing list, gives an empty result. A
// refused or unreadable entry costs only itself; the rest keep their order.
QList<ServerMessage> MessageService::messagesIn(const Json& value, const MessageKeys& keys) {
    QList<ServerMessage> messages;
    if (!value.is_array()) return messages;
    for (const Json& entry : value) {
        // A line nested or sized past anything this system sends is refused before it is read.
        if (const auto why = received_bounds::refusal(entry)) {
            debugLine(QStringLiteral("chat receive: message %1: ").arg(json::integerOr(entry, "id")) + *why);
            continue;
        }
        if (auto message = ServerMessage::fromJson(entry, keys)) messages.append(std::move(*message));
    }
    return messages;
}

QCoro::Task<MessagePage> MessageService::poll(qint64 cursor, std::optional<QString> connectionId, QString token) {
    ApiClient::GetOptions options;
    options.query = {{QStringLiteral("after"), QString::number(cursor)}, {QStringLiteral("mine"), QStringLiteral("1")}};
    options.token = token;
    options.extraHeaders = connectionHeader(connectionId);
    auto getting = api_.get(QStringLiteral("/api/messages"), options);
    const Json answer = co_await getting;
    MessagePage page;
    page.messages = messagesIn(answer.value("messages", Json()));
    // The cursor comes from the answer, not from the last message, so an entry messagesIn skipped
    // does not hold it back. Without one, the caller gets its own cursor back.
    page.cursor = ApiClient::asInt(json::member(answer, "cursor")).value_or(cursor);
    page.pollAfter = std::chrono::seconds(ApiClient::asInt(json::member(answer, "pollAfterSeconds")).value_or(5));
    co_return page;
}

QCoro::Task<ServerConnection> MessageService::connect(bool takePlace, QString token) {
    const Json body{{"inFront", true}, {"takePlace", takePlace}};
    ApiClient::PostOptions posting;
    posting.token = token;
    auto sending = api_.post(QStringLiteral("/api/connection"), body, posting);
    const Json answer = co_await sending;
    const QString connectionId = json::text(answer, "connectionId");
    // A missing id is an error here, because connectionHeader would later leave an empty one out
    // without a word.
    if (connectionId.isEmpty()) throw api_.unexpected();
    co_return ServerConnection{connectionId};
}

QCoro::Task<> MessageService::disconnect(QString connectionId, QString token) {
    ApiClient::SendEmptyOptions options;
    options.extraHeaders = connectionHeader(connectionId);
    auto sending = api_.sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/connection"), token, options);
    co_await sending;
}

// The token travels in the query here, not in request options as in the other calls, so it is part
// of the address that MessageChannel::fail cleans from error texts. inFront is 0 only when
// AppInFront::now() compares equal to false; any other result counts as in front.
QUrl backgroundUrl(const ApiClient& api, qint64 cursor, bool takePlace, const QString& token) {
    const QUrl base(api.baseUrl());
    const QueryParams query = {
        {QStringLiteral("token"), token},
        {QStringLiteral("after"), QString::number(cursor)},
        {QStringLiteral("mine"), QStringLiteral("1")},
        {QStringLiteral("inFront"), AppInFront::now() == false ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("takePlace"), takePlace ? QStringLiteral("1") : QStringLiteral("0")}};
    QUrl url = api.uri(QStringLiteral("/ws/background"), query);
    url.setScheme(base.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

std::unique_ptr<MessageChannel> MessageService::openChannel(qint64 cursor, bool takePlace, QString token) {
    return std::make_unique<WebSocketChannel>(backgroundUrl(api_, cursor, takePlace, token));
}

QCoro::Task<HistoryPage> MessageService::history(std::optional<qint64> before, qint64 limit, qint64 with,
                                                  QString token) {
    ApiClient::GetOptions options;
    options.query = {{QStringLiteral("with"), QString::number(with)}};
    // Absent, zero and negative all leave `before` out: with 7 and limit 50, before 0 asks
    // with=7&limit=50, while before 120 asks with=7&before=120&limit=50.
    if (before && *before > 0) options.query.append({QStringLiteral("before"), QString::number(*before)});
    options.query.append({QStringLiteral("limit"), QString::number(limit)});
    options.token = token;
    auto getting = api_.get(QStringLiteral("/api/messages/history"), options);
    const Json answer = co_await getting;
    co_return HistoryPage{.messages = messagesIn(answer.value("messages", Json())),
                          .more = json::flag(answer, "more"),
                          .before = ApiClient::asInt(json::member(answer, "before"))};
}

QCoro::Task<QList<Json>> MessageService::systemEvents(qint64 after, QString token) {
    ApiClient::GetOptions options;
    options.query = {{QStringLiteral("after"), QString::number(after)}, {QStringLiteral("limit"), QStringLiteral("500")}};
    options.token = token;
    auto getting = api_.get(QStringLiteral("/api/system-events"), options);
    const Json answer = co_await getting;
    QList<Json> events;
    // A missing or non-array list counts as no events, not as an error, and entries that are not
    // objects are dropped.
    if (const Json* list = json::member(answer, "events"); list && list->is_array())
        for (const Json& entry : *list)
            if (entry.is_object()) events.append(entry);
    co_return events;
}

}  // namespace velto
