// Chat files and groups end to end: client drivers, each its own process with its own device
// keys and chat engine, against the test service program. A file sent by one member opens on
// the other with the same bytes; a group of three carries a line to both other members.
#include "driver_process.h"
#include "service_process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <memory>

namespace velto {
namespace {

// One device: a driver with its own home folder.
struct Device {
    explicit Device(const QString& serviceUrl) : driver(VELTO_CLIENT_DRIVER) {
        EXPECT_TRUE(driver.start(serviceUrl, home.path()));
    }

    // Sends the command and answers its event; on an error event (or none) the test fails.
    Json ask(const QString& command, const Json& args, const QString& event) {
        const QString line = args.is_null() ? command : command + ' ' + json::dump(args);
        driver.send(line);
        const auto answer = driver.waitForEvent(event, std::chrono::seconds(30));
        EXPECT_TRUE(answer) << line.toStdString() << "\n" << dump() << driver.standardError().constData();
        return answer.value_or(Json::object());
    }
    // Signs up, waits for the device keys to settle and starts the chat engine; the user id.
    qint64 join(const QString& name) {
        const Json signedIn = ask("signup",
                                  Json{{"email", (name + "@example.com").toStdString()}, {"name", name.toStdString()},
                                       {"password", "pw of " + name.toStdString()}, {"handle", name.toStdString()}},
                                  "signed_in");
        EXPECT_TRUE(json::flag(ask("keys", nullptr, "keys"), "hasAccountKeys"));
        EXPECT_TRUE(json::flag(ask("chat_start", nullptr, "chat_started"), "syncing"));
        return json::integerOr(signedIn, "userId");
    }
    // The lines of a chat once one from that member is there.
    Json linesFrom(const QString& key, qint64 from) {
        return ask("chat_holds", Json{{"key", key.toStdString()}, {"from", from}}, "chat_holds")["lines"];
    }
    std::string dump() const {
        std::string all;
        for (const Json& event : driver.events()) all += json::dump(event).toStdString() + "\n";
        return all;
    }
    void quit() {
        driver.send("quit");
        EXPECT_EQ(driver.waitForExit(), 0);
    }

    QTemporaryDir home;
    DriverProcess driver;
};

// The first line of a list that is not the member's own.
Json theirs(const Json& lines) {
    for (const Json& line : lines) {
        if (!json::flag(line, "fromMe")) return line;
    }
    return Json::object();
}

class ChatMediaEndToEnd : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }
    std::unique_ptr<Device> device() { return std::make_unique<Device>(service.baseUrl()); }

    ServiceProcess service{VELTO_TEST_SERVICE};
};

TEST_F(ChatMediaEndToEnd, AFileSentByOneOpensOnTheOtherWithTheSameBytes) {
    auto a = device();
    auto b = device();
    const qint64 aId = a->join("ada");
    const qint64 bId = b->join("bea");
    ASSERT_GT(aId, 0);
    ASSERT_GT(bId, 0);

    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) bytes.append(char(i * 7 % 251));
    const Json sent = a->ask("chat_send_file",
                             Json{{"to", bId}, {"name", "../../report.pdf"}, {"caption", "the report"},
                                  {"base64", bytes.toBase64().toStdString()}},
                             "file_sent");
    EXPECT_TRUE(json::flag(sent["attachment"], "sealed"));

    const Json line = theirs(b->linesFrom(QStringLiteral("u%1").arg(aId), aId));
    EXPECT_EQ(json::text(line, "text"), "the report");
    EXPECT_EQ(json::text(line["attachment"], "name"), "../../report.pdf");
    EXPECT_EQ(json::integerOr(line, "serverId"), json::integerOr(sent, "serverId"));
    const Json opened = b->ask("chat_open_file", Json{{"key", QStringLiteral("u%1").arg(aId).toStdString()},
                                                      {"serverId", json::integerOr(line, "serverId")}},
                               "file_opened");
    EXPECT_EQ(json::text(opened, "sha256"),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    // The sender's name is made plain: the file stays in the engine's folder of chat files.
    const QString expected = QDir(b->home.path()).filePath(
        QStringLiteral("support/chat_files/%1_.._.._report.pdf").arg(json::integerOr(line, "serverId")));
    EXPECT_EQ(QFileInfo(json::text(opened, "path")).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(expected));
    a->quit();
    b->quit();
}

TEST_F(ChatMediaEndToEnd, AGroupOfThreeCarriesALineToBothOthers) {
    auto a = device();
    auto b = device();
    auto c = device();
    const qint64 aId = a->join("ann");
    const qint64 bId = b->join("bob");
    const qint64 cId = c->join("cat");

    const qint64 groupId = json::integerOr(a->ask("chat_make_group", Json{{"name", "Trio"}, {"members", {bId, cId}}}, "group_made"),
                                           "groupId");
    ASSERT_GT(groupId, 0);
    b->ask("chat_accept_group", Json{{"groupId", groupId}}, "group_accepted");
    c->ask("chat_accept_group", Json{{"groupId", groupId}}, "group_accepted");
    a->ask("chat_send_group", Json{{"groupId", groupId}, {"text", "hello both"}}, "group_sent");

    const QString key = QStringLiteral("g%1").arg(groupId);
    for (Device* member : {b.get(), c.get()}) {
        const Json line = theirs(member->linesFrom(key, aId));
        EXPECT_EQ(json::text(line, "text"), "hello both") << member->dump();
        EXPECT_EQ(json::integerOr(line, "fromUserId"), aId);
    }
    a->quit();
    b->quit();
    c->quit();
}

}  // namespace
}  // namespace velto
