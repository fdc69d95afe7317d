#include "session_share/src/services/transport/relay_channel.h"

#include "session_share/src/services/transport/relay_endpoints.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QUrlQuery>

namespace velto {

namespace {

// A number of the answer as a whole number, or none when it is missing or no number.
std::optional<qint64> wholeOf(const Json& answer, std::string_view key) {
    const Json* value = json::member(answer, key);
    return value ? json::wholeNumber(*value) : std::nullopt;
}

std::optional<std::chrono::milliseconds> millisOf(const Json& answer, std::string_view key) {
    const std::optional<qint64> value = wholeOf(answer, key);
    if (!value) return std::nullopt;
    return std::chrono::milliseconds(*value);
}

}  // namespace

RelayChannel::RelayChannel(QString token, QString key, std::chrono::milliseconds timeout)
    : client_(std::make_unique<QNetworkAccessManager>()),
      token_(std::move(token)),
      key_(std::move(key)),
      timeout_(timeout),
      sendTail_(std::make_shared<Completion<>>()) {
    sendTail_->complete();
}

RelayChannel::~RelayChannel() = default;

QCoro::Task<std::shared_ptr<RelayChannel>> RelayChannel::open(bool asHost, QString token,
                                                              std::chrono::milliseconds timeout, Json extra,
                                                              std::function<void(QString)> onCrossed) {
    std::shared_ptr<RelayChannel> channel(new RelayChannel(token, QString(), timeout));
    Json answer;
    try {
        auto registering = RelayEndpoints::call(*channel->client_, "POST",
                                                RelayEndpoints::of(token, asHost ? QStringLiteral("host")
                                                                                 : QStringLiteral("guest")),
                                                extra.is_object() ? extra : Json::object(), timeout);
        answer = co_await registering;
    } catch (...) {
        channel->open_ = false;
        RelayEndpoints::abortCalls(*channel->client_);
        throw;
    }
    if (json::flag(answer, "crossed") && onCrossed) onCrossed(json::text(answer, "detail"));
    channel->key_ = json::text(answer, "key");
    if (channel->key_.isEmpty()) {
        channel->open_ = false;
        throw RelayRefusal(noKey);
    }
    channel->pause_ = millisOf(answer, "pollAfterMs").value_or(defaultPause);
    if (std::optional<qint64> idle = wholeOf(answer, "idleTimeoutSeconds")) channel->idleLimit_ = std::chrono::seconds(*idle);
    co_return channel;
}

QCoro::Task<> RelayChannel::poll(OnClosed onClosed, OnFrames onFrames) {
    auto self = shared_from_this();
    Timestamp streakStart = Clock::nowUtc();
    bool failing = false;
    while (open_) {
        std::vector<Json> frames;
        std::optional<RelayRefusal> refusal;
        bool failed = false;
        try {
            QUrl address = RelayEndpoints::of(token_, QStringLiteral("receive"));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("key"), key_);
            query.addQueryItem(QStringLiteral("after"), QString::number(cursor_));
            address.setQuery(query);
            auto receiving = RelayEndpoints::call(*client_, "GET", address, Json(), timeout_);
            const Json answer = co_await receiving;
            if (std::optional<qint64> cursor = wholeOf(answer, "cursor")) cursor_ = *cursor;
            if (std::optional<std::chrono::milliseconds> pause = millisOf(answer, "pollAfterMs")) pause_ = *pause;
            if (const Json* list = json::member(answer, "frames"); list && list->is_array())
                for (const Json& frame : *list)
                    if (frame.is_object()) frames.push_back(frame);
        } catch (const RelayRefusal& closed) {
            refusal = closed;
        } catch (...) {
            failed = true;
            if (open_) debugLine(QStringLiteral("relay poll: ") + errorText(std::current_exception()));
        }
        if (!open_) co_return;
        if (refusal) {
            open_ = false;
            if (onClosed) onClosed(refusal->closeCode());
            co_return;
        }
        if (failed) {
            const Timestamp now = Clock::nowUtc();
            if (failing && now.millis() - streakStart.millis() > qint64(idleLimit_.count()) * 1000) {
                open_ = false;
                if (onClosed) onClosed(std::nullopt);
                co_return;
            }
            if (!failing) streakStart = now;
            failing = true;
        } else {
            failing = false;
            if (!frames.empty() && onFrames) onFrames(frames);
        }
        if (!open_) co_return;
        if (pause_ < std::chrono::milliseconds(1)) continue;
        wake_ = std::make_shared<Completion<>>();
        auto wake = wake_;
        try {
            auto pausing = wake->wait(pause_);
            co_await pausing;
        } catch (const TimeoutException&) {
        }
    }
}

void RelayChannel::pollNow() {
    if (wake_) wake_->complete();
}

void RelayChannel::send(Json body, std::function<void(const RelayRefusal&)> onClosed) {
    if (!open_) return;
    auto previous = sendTail_;
    auto mine = std::make_shared<Completion<>>();
    sendTail_ = mine;
    startTask(QStringLiteral("relay send"), sendStep(std::move(previous), std::move(mine), std::move(body),
                                                     std::move(onClosed)));
}

QCoro::Task<> RelayChannel::sendStep(std::shared_ptr<Completion<>> previous, std::shared_ptr<Completion<>> mine,
                                     Json body, std::function<void(const RelayRefusal&)> onClosed) {
    auto self = shared_from_this();
    auto waiting = previous->wait();
    co_await waiting;
    if (open_) {
        Json request{{"key", key_.toStdString()}};
        if (body.is_object())
            for (auto it = body.begin(); it != body.end(); ++it) request[it.key()] = it.value();
        try {
            auto sending = RelayEndpoints::call(*client_, "POST", RelayEndpoints::of(token_, QStringLiteral("send")),
                                                request, timeout_);
            co_await sending;
        } catch (const RelayRefusal& refusal) {
            debugLine(QStringLiteral("relay send: ") + QString::fromUtf8(refusal.what()));
            if (refusal.closeCode() && onClosed) onClosed(refusal);
        } catch (...) {
            debugLine(QStringLiteral("relay send: ") + errorText(std::current_exception()));
        }
    }
    mine->complete();
}

QCoro::Task<> RelayChannel::leave() {
    auto self = shared_from_this();
    if (!open_) {
        RelayEndpoints::abortCalls(*client_);
        co_return;
    }
    open_ = false;
    pollNow();
    try {
        auto draining = sendTail_->wait(sendChainWait);
        co_await draining;
    } catch (...) {
        // Sends still on their way after the wait do not hold the leave back.
    }
    try {
        auto leaving = RelayEndpoints::call(*client_, "POST", RelayEndpoints::of(token_, QStringLiteral("leave")),
                                            Json{{"key", key_.toStdString()}}, leaveWait);
        co_await leaving;
    } catch (...) {
    }
    RelayEndpoints::abortCalls(*client_);
}

}  // namespace velto
