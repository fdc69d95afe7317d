#pragma once
// A chat engine for the chat media store's tests: chat "u5" is friend 5, "g9" group 9, line 41
// is in "u5"; a download answers "bytes of <server id>", held while `hold` is set.
#include "chat_services/src/media/chat_media_source.h"
#include "toolkit_core/src/tasks.h"

#include <memory>

namespace velto {

class FakeMediaSource : public ChatMediaSource {
public:
    std::optional<Chat> chatOf(const QString& key) const override {
        if (key == QLatin1String("u5")) return Chat{5, 0};
        if (key == QLatin1String("g9")) return Chat{0, 9};
        return std::nullopt;
    }
    std::optional<QString> keyOfServerId(qint64 serverId) const override {
        return serverId == 41 ? std::optional<QString>(QStringLiteral("u5")) : std::nullopt;
    }
    QCoro::Task<QByteArray> download(ChatLine line, bool, QString) override {
        ++downloads;
        if (hold) co_await hold->wait();
        co_return QByteArray("bytes of ") + QByteArray::number(line.serverId);
    }
    QCoro::Task<std::optional<QByteArray>> downloadPoster(qint64, QString) override {
        ++posterAsks;
        std::optional<QByteArray> answer = poster;  // a copy: co_return would move the member away
        co_return answer;
    }
    QCoro::Task<> uploadPoster(qint64, QByteArray, QString) override { co_return; }
    void listen(GoneListener gone, SentListener sent) override {
        goneListener = std::move(gone);
        sentListener = std::move(sent);
    }

    int downloads = 0;
    int posterAsks = 0;
    std::optional<QByteArray> poster;  // what every poster download answers
    std::shared_ptr<Completion<>> hold;
    GoneListener goneListener;
    SentListener sentListener;
};

}  // namespace velto
