#include "chat_simple/test/engine/chat_engine_fixture.h"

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

// Takes the first call whole over real HTTP on 127.0.0.1 and answers it only when the test
// says, so the member can sign out while an upload waits for the service's answer.
class HeldAnswer {
public:
    HeldAnswer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            if (socket_) return;
            socket_ = server_.nextPendingConnection();
            QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [this] { asked_ += socket_->readAll(); });
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // Whether the head and as much body as it announced have arrived.
    bool received() const {
        const qsizetype headEnd = asked_.indexOf("\r\n\r\n");
        if (headEnd < 0) return false;
        qint64 length = 0;
        for (const QByteArray& field : asked_.left(headEnd).split('\n')) {
            if (field.toLower().startsWith("content-length:")) length = field.mid(15).trimmed().toLongLong();
        }
        return asked_.size() >= headEnd + 4 + length;
    }
    int calls() const { return server_.findChildren<QTcpSocket*>().size(); }
    void answer(const QByteArray& json) {
        ASSERT_TRUE(socket_);
        socket_->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(json.size()) +
                       "\r\n\r\n" + json);
    }

private:
    QTcpServer server_;
    QPointer<QTcpSocket> socket_;
    QByteArray asked_;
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

template <typename T>
QCoro::Task<> ended(QCoro::Task<T> work) {
    co_await work;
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
    auto watching = watch(saved(chat->downloads().saveAttachment(line)), end);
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
    auto watching = watch(chat->reactions().tapReaction("u5", "r12", QStringLiteral("👍")), end);
    chat.reset();
    time.advance(800ms);
    EXPECT_EQ(end, End::quietly);
    EXPECT_TRUE(service.requestsTo("PUT", "/api/messages/12/reactions").isEmpty());
}

// The member signs out while the first file of an album waits for the service's answer, and
// another member signs in: the answer arriving then ends the album quietly. It adds no line to
// the new member's chat of the same key, tells no sent-file listener, reports no failed item
// and sends no further item.
TEST_F(ChatEngineTest, AnAlbumWhoseMemberSignsOutDuringAnUploadEndsQuietly) {
    HeldAnswer held;
    VeltoChat::Setup setup;
    setup.account = [this] { return account; };
    setup.storePath = storePath();
    setup.api = std::make_unique<ApiClient>(SharedHttp::client(), held.baseUrl(), std::chrono::seconds(10));
    setup.keys = &keys;
    auto chat = std::make_unique<VeltoChat>(std::move(setup));
    chat->fileLocks = [](QString, qint64) -> QCoro::Task<bool> { co_return false; };
    std::vector<SentFile> told;
    chat->sentFileListeners.push_back([&](const SentFile& file) { told.push_back(file); });
    chat->conversationWith(5);

    End end = End::open;
    int failures = 0;
    std::vector<AlbumUpload> items{AlbumUpload::of("one.jpg", QByteArray(64 * 1024, '1')),
                                   AlbumUpload::of("two.jpg", QByteArray(64 * 1024, '2'))};
    auto watching = watch(ended(chat->files().sendAlbum("u5", std::move(items), "both", [&](int, std::exception_ptr) { ++failures; }, false)), end);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return held.received(); }, 5s));
    account.reset();
    waitForTask(chat->clear());
    account = DeviceAccount{8, 80, QStringLiteral("token-8"), QString()};
    chat->conversationWith(5);

    held.answer(R"({"id": 41, "sentAt": "2024-01-01T00:00:00.000Z"})");
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return end != End::open; }, 5s));
    EXPECT_EQ(end, End::quietly);
    ASSERT_TRUE(chat->conversation("u5"));
    EXPECT_TRUE(chat->conversation("u5")->lines().empty());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(failures, 0);
    settleEventLoop();
    EXPECT_EQ(held.calls(), 1);
}

// The engine goes while a file send asks whether to seal the file: the answer ends the send
// quietly, and nothing is uploaded.
TEST_F(ChatEngineTest, AFileSendAskingWhetherToSealWhenTheEngineGoesEndsQuietly) {
    auto chat = makeEngine();
    auto asked = std::make_shared<Completion<bool>>();
    chat->fileLocks = [asked](QString, qint64) -> QCoro::Task<bool> {
        auto waiting = asked->wait();
        co_return co_await waiting;
    };
    chat->conversationWith(5);
    End end = End::open;
    auto watching = watch(ended(chat->files().sendAttachment("u5", QByteArray("%PDF-1.7 plan"), "plan.pdf")), end);
    chat.reset();
    asked->complete(true);
    settleEventLoop();
    EXPECT_EQ(end, End::quietly);
    EXPECT_TRUE(service.requestsTo("POST", "/api/messages").isEmpty());
}
