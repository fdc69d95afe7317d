// Chat files and groups end to end: client drivers, each its own process with its own device
// keys and chat engine, against the test service program. A file sent by one member opens on
// the other with the same bytes; a group of three carries a line to both other members.
#include "members_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <gmock/gmock.h>

namespace velto {
namespace {

// The first line of a list that is not the member's own.
Json theirs(const Json& lines) {
    for (const Json& line : lines) {
        if (!json::flag(line, "fromMe")) return line;
    }
    return Json::object();
}

class ChatMediaEndToEnd : public MembersFixture {};

TEST_F(ChatMediaEndToEnd, AFileSentByOneOpensOnTheOtherWithTheSameBytes) {
    auto a = member("ada");
    auto b = member("bea");
    ASSERT_TRUE(a && b);
    const qint64 aId = a->userId();

    QByteArray bytes;
    for (int i = 0; i < 100000; ++i) bytes.append(char(i * 7 % 251));
    const Json sent = a->chatSendFile(b->userId(), "../../report.pdf", "the report", bytes);
    EXPECT_TRUE(json::flag(sent["attachment"], "sealed"));

    const Json line = theirs(b->chatHolds(chatWith(aId), aId));
    EXPECT_EQ(json::text(line, "text"), "the report");
    EXPECT_EQ(json::text(line["attachment"], "name"), "../../report.pdf");
    EXPECT_EQ(json::integerOr(line, "serverId"), json::integerOr(sent, "serverId"));
    const Json opened = b->chatOpenFile(chatWith(aId), json::integerOr(line, "serverId"));
    EXPECT_EQ(json::text(opened, "sha256"),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    // The sender's name is made plain: the file stays in the engine's folder of chat files.
    const QString expected = QDir(b->home()).filePath(
        QStringLiteral("support/chat_files/%1_.._.._report.pdf").arg(json::integerOr(line, "serverId")));
    EXPECT_EQ(QFileInfo(json::text(opened, "path")).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(expected));
    a->quit();
    b->quit();
}

TEST_F(ChatMediaEndToEnd, AGroupOfThreeCarriesALineToBothOthers) {
    auto a = member("ann");
    auto b = member("bob");
    auto c = member("cat");
    ASSERT_TRUE(a && b && c);

    const qint64 groupId = a->chatMakeGroup("Trio", {b->userId(), c->userId()});
    ASSERT_GT(groupId, 0);
    b->chatAcceptGroup(groupId);
    c->chatAcceptGroup(groupId);
    a->chatSendGroup(groupId, "hello both");

    for (DeviceDriver* other : {b.get(), c.get()}) {
        const Json line = theirs(other->chatHolds(groupChat(groupId), a->userId()));
        EXPECT_EQ(json::text(line, "text"), "hello both") << other->log();
        EXPECT_EQ(json::integerOr(line, "fromUserId"), a->userId());
    }
    a->quit();
    b->quit();
    c->quit();
}

}  // namespace
}  // namespace velto
