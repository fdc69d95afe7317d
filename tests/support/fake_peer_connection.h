#pragma once
// A stand-in for a call's peer connection: its descriptions are small SDP texts, and once it
// has both its own and the other side's description it reports itself connected (at the next
// instant of the project clock). Tests read what each connection went through in its record.
#include "chat_advanced/src/services/calls/peer_connection.h"
#include "toolkit_core/src/timers.h"

#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velto::test {

struct FakeConnectionRecord {
    bool video = false;
    QString local;
    QString remote;
    QStringList candidates;
    bool connected = false;
    bool closed = false;
};

class FakePeerConnection : public PeerConnection {
public:
    explicit FakePeerConnection(std::shared_ptr<FakeConnectionRecord> record) : record_(std::move(record)) {}

    QCoro::Task<QString> makeOffer(bool video, std::chrono::milliseconds) override {
        record_->local = QStringLiteral("v=0\r\na=mid:0\r\na=fake-offer video=%1\r\n").arg(video ? 1 : 0);
        connectWhenReady();
        const QString made = record_->local;  // named: g++ 12 moves out of a member given to co_return
        co_return made;
    }
    QCoro::Task<QString> makeAnswer(std::chrono::milliseconds) override {
        if (record_->remote.isEmpty()) throw std::runtime_error("no offer to answer");
        record_->local = QStringLiteral("v=0\r\na=mid:0\r\na=fake-answer\r\n");
        connectWhenReady();
        const QString made = record_->local;  // named: g++ 12 moves out of a member given to co_return
        co_return made;
    }
    QCoro::Task<> setRemote(QString, QString sdp) override {
        if (!sdp.startsWith(QLatin1String("v=0"))) throw std::runtime_error("not a description");
        record_->remote = sdp;
        connectWhenReady();
        co_return;
    }
    QCoro::Task<> addCandidate(QString line, QString) override {
        record_->candidates.append(line);
        co_return;
    }
    void close() override {
        record_->closed = true;
        connecting_.cancel();
    }

private:
    void connectWhenReady() {
        if (record_->local.isEmpty() || record_->remote.isEmpty() || record_->closed) return;
        connecting_ = Timer::singleShot(std::chrono::milliseconds(0), [this] {
            record_->connected = true;
            if (onConnected) onConnected();
        });
    }

    std::shared_ptr<FakeConnectionRecord> record_;
    Timer connecting_;
};

// Makes fake connections and keeps the record of each, in the order they were opened.
class FakePeerNetwork {
public:
    QCoro::Task<std::unique_ptr<PeerConnection>> open(bool video) {
        auto record = std::make_shared<FakeConnectionRecord>();
        record->video = video;
        records.push_back(record);
        co_return std::make_unique<FakePeerConnection>(record);
    }
    bool anyConnected() const {
        for (const auto& record : records)
            if (record->connected) return true;
        return false;
    }

    std::vector<std::shared_ptr<FakeConnectionRecord>> records;
};

}  // namespace velto::test
