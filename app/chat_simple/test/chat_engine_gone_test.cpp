#include "chat_engine_fixture.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace velto;
using namespace velto::testing;
using namespace std::chrono_literals;

namespace {

// Answers the first call with its head and half of the body over real HTTP on 127.0.0.1, and
// the rest when the test says.
class HalfAnswer {
public:
    explicit HalfAnswer(QByteArray body) : body_(std::move(body)) {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            socket_ = server_.nextPendingConnection();
            QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this] {
                asked_ += socket_->readAll();
                if (answered_ || !asked_.contains("\r\n\r\n")) return;
                answered_ = true;
                socket_->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body_.size()) + "\r\n\r\n");
                socket_->write(body_.left(body_.size() / 2));
            });
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    void sendTheRest() {
        ASSERT_TRUE(socket_);
        socket_->write(body_.mid(body_.size() / 2));
    }

private:
    QByteArray body_;
    QTcpServer server_;
    QPointer<QTcpSocket> socket_;
    QByteArray asked_;
    bool answered_ = false;
};

enum class End { open, done, quietly, failed };

// How the awaited work ended: OwnerGone is the quiet end of work whose engine went.
QCoro::Task<> watch(QCoro::Task<> work, End& end) {
    try {
        co_await work;
        end = End::done;
    } catch (const OwnerGone&) {
        end = End::quietly;
    } catch (...) {
        end = End::failed;
    }
}

QCoro::Task<> saved(QCoro::Task<QString> saving) {
    co_await saving;
}

}  // namespace

// The engine goes while a file streams to disk: once the rest came, the download ends without
// touching the engine, and leaves no file behind.
TEST_F(ChatEngineTest, ADownloadWaitingForMoreBytesWhenTheEngineGoesEndsQuietly) {
    const QByteArray body(256 * 1024, 'b');
    HalfAnswer half(body);
    VeltoChat::Setup setup;
    setup.account = [this] { return account; };
    setup.storePath = storePath();
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), half.baseUrl(), std::chrono::seconds(10));
    setup.keys = &keys;
    auto chat = std::make_unique<VeltoChat>(std::move(setup));
    ChatLine line = lineOf("s9", 1, 9);
    line.attachment = ChatAttachment{"file", "big.bin", "application/octet-stream", body.size()};

    End end = End::open;
    auto watching = watch(saved(chat->saveAttachment(line)), end);
    const QDir files(folder.filePath("chat_files"));
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return files.exists("9_big.bin.part"); }, 5s));
    chat.reset();
    half.sendTheRest();
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return end != End::open; }, 5s));
    EXPECT_EQ(end, End::quietly);
    EXPECT_EQ(files.entryList(QDir::Files), QStringList());
}

// Taps waiting for their batch when the engine goes send nothing once the window is over.
TEST_F(ChatEngineTest, TapsWaitingForTheirBatchWhenTheEngineGoesEndQuietly) {
    VirtualTime time;
    auto chat = makeEngine();
    chat->conversationWith(5);
    putLines(*chat, "u5", {lineOf("r12", 1, 12)});
    End end = End::open;
    auto watching = watch(chat->tapReaction("u5", "r12", QStringLiteral("👍")), end);
    chat.reset();
    time.advance(800ms);
    EXPECT_EQ(end, End::quietly);
    EXPECT_TRUE(service.requestsTo("PUT", "/api/messages/12/reactions").isEmpty());
}
