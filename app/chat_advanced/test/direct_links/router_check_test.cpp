// The router check against two STUN responders on 127.0.0.1 and the local test service's
// knock: the mapping by the ports they answer, the filtering by the knock arriving or not,
// answers to other requests ignored, and one report per account until the network changes.
#include "api_client/src/shared_http.h"
#include "chat_advanced/src/calls/direct_links/router_check.h"
#include "test_service.h"
#include "tests/support/wait_for_calls.h"
#include "toolkit_core/src/tasks.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;

QByteArray bigEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xff));
    return out;
}

// A Binding success response with these attributes after the header.
QByteArray response(const QByteArray& id, const QByteArray& attributes) {
    return bigEndian(0x0101, 2) + bigEndian(quint32(attributes.size()), 2) + QByteArray::fromHex("2112a442") + id + attributes;
}

// An XOR-MAPPED-ADDRESS of 127.0.0.1 (5e12a443 with the cookie) and `port`.
QByteArray xorMapped(quint16 port, quint8 family = 0x01) {
    return bigEndian(0x0020, 2) + bigEndian(8, 2) + QByteArray(1, 0) + QByteArray(1, char(family)) +
           bigEndian(port ^ 0x2112, 2) + QByteArray::fromHex("5e12a443");
}

// Answers Binding requests with the port it saw them from, plus `offset`; the first
// `wrongIds` answers carry another transaction id.
class StunResponder {
public:
    StunResponder() {
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram();
                ++asked;
                QByteArray id = request.data().mid(8, 12);
                if (wrongIds > 0) {
                    --wrongIds;
                    id[0] = char(id[0] ^ 0x55);
                }
                socket.writeDatagram(response(id, xorMapped(quint16(request.senderPort() + offset))),
                                     request.senderAddress(), quint16(request.senderPort()));
            }
        });
    }
    RouterCheck::StunServer address() const { return {QStringLiteral("127.0.0.1"), socket.localPort()}; }

    QUdpSocket socket;
    int offset = 0;
    int wrongIds = 0;
    int asked = 0;
};

TEST(RouterCheckStun, BindingRequestAndMappedPort) {
    const QByteArray id = QByteArray::fromHex("000102030405060708090a0b");
    EXPECT_EQ(RouterCheck::bindingRequest(id).toHex(), "000100002112a442000102030405060708090a0b");
    EXPECT_TRUE(RouterCheck::sameId(response(id, {}), id));
    EXPECT_FALSE(RouterCheck::sameId(response(QByteArray(12, 'x'), {}), id));

    const QByteArray software = bigEndian(0x8022, 2) + bigEndian(5, 2) + QByteArray("velto") + QByteArray(3, 0);
    const QByteArray mapped = bigEndian(0x0001, 2) + bigEndian(8, 2) + QByteArray::fromHex("0001c0000a000001");
    const std::vector<std::pair<QByteArray, std::optional<quint16>>> cases = {
        {response(id, xorMapped(40000)), 40000},
        {response(id, software + xorMapped(51234)), 51234},  // padded attributes before it
        {response(id, mapped), std::nullopt},                 // MAPPED-ADDRESS is not read
        {response(id, xorMapped(40000, 0x02)), std::nullopt},  // IPv6
        {response(id, xorMapped(40000)).left(27), std::nullopt},
        {QByteArray::fromHex("0111") + response(id, xorMapped(40000)).mid(2), std::nullopt},  // an error response
        {QByteArray(10, 0), std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(RouterCheck::mappedPort(cases[i].first), cases[i].second) << i;
}

TEST(RouterCheckStun, TheServersComeFromTheSettingElseTheBuiltInOnes) {
    const auto shown = [](const RouterCheck::StunServer& server) { return server.host + u':' + QString::number(server.port); };
    struct Case {
        std::optional<QStringList> setting;
        QString first, second;
    };
    const std::vector<Case> cases{
        {std::nullopt, "stun.l.google.com:19302", "stun.cloudflare.com:3478"},
        {QStringList{"127.0.0.1:40001", " 127.0.0.1:40002 "}, "127.0.0.1:40001", "127.0.0.1:40002"},
        {QStringList{"stun.example.org:3478"}, "stun.example.org:3478", "stun.cloudflare.com:3478"},
        // What does not read as a host and a port leaves that one built in.
        {QStringList{"no-port", "host:99999"}, "stun.l.google.com:19302", "stun.cloudflare.com:3478"},
        {QStringList{":3478", "host:0"}, "stun.l.google.com:19302", "stun.cloudflare.com:3478"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(RouterCheck::stunFromSetting(c.setting, 0)), c.first) << c.first.toStdString();
        EXPECT_EQ(shown(RouterCheck::stunFromSetting(c.setting, 1)), c.second) << c.second.toStdString();
    }
}

// Ada's token, and the account and STUN setting the fixture's fields name.
class CheckedAccount final : public RouterCheckHost {
public:
    CheckedAccount(const qint64& account, const bool& publicStun) : account_(account), publicStun_(publicStun) {}
    QString token() const override { return QStringLiteral("tok-ada"); }
    qint64 account() const override { return account_; }
    bool publicStun() const override { return publicStun_; }

private:
    const qint64& account_;
    const bool& publicStun_;
};

class RouterCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        service.devices().add(ServiceDevice{QStringLiteral("tok-ada"), 11, QStringLiteral("a1")});
        check = std::make_unique<RouterCheck>(host, std::make_shared<ApiClient>(SharedHttp::client(), service.baseUrl(), 10s),
                                              first.address(), second.address());
    }
    void run() {
        waitForTask(check->run());
        testing::waitForCalls();
    }
    QStringList reports() {
        QStringList texts;
        for (const Json& report : service.store("router_reports"))
            texts.append(json::text(report, "mapping") + u'/' + json::text(report, "filtering"));
        return texts;
    }
    int knocks() const { return int(service.requestsTo("POST", RouterCheck::knockPath).size()); }

    TestService service;
    StunResponder first;
    StunResponder second;
    qint64 account = 11;
    bool publicStun = true;
    CheckedAccount host{account, publicStun};
    std::unique_ptr<RouterCheck> check;
};

TEST_F(RouterCheckTest, OneMappingAndAKnockThatArrivesAreReportedOncePerNetwork) {
    run();
    EXPECT_EQ(reports(), QStringList({"same/open"}));
    run();
    EXPECT_EQ(knocks(), 1);  // done until the network changes
    check->again();
    second.offset = 1;
    service.store("knock") = Json{{"withhold", true}};
    run();
    EXPECT_EQ(reports(), QStringList({"same/open", "varies/closed"}));
}

TEST_F(RouterCheckTest, AnswersToAnotherRequestAreIgnored) {
    first.wrongIds = 1;  // the first try hears only another request's answer, the second its own
    run();
    EXPECT_EQ(first.asked, 2);
    EXPECT_EQ(reports(), QStringList({"same/open"}));

    check->again();
    first.wrongIds = 2;
    run();
    EXPECT_EQ(knocks(), 1);  // no port after two tries: no report, and the check stays due
    EXPECT_FALSE(check->done());
}

TEST_F(RouterCheckTest, AKnockTheServiceCannotSendIsReportedWithoutFilteringAndNoStunOrNoAccountChecksNothing) {
    publicStun = false;  // set to ask no STUN server: nothing is checked
    run();
    EXPECT_EQ(first.asked, 0);
    publicStun = true;
    service.store("knock") = Json{{"noUdp", true}};
    run();
    EXPECT_EQ(reports(), QStringList({"same/"}));
    check->again();
    account = 0;
    run();
    EXPECT_EQ(knocks(), 1);  // signed out: nothing is checked
    account = 22;  // another account is checked again
    EXPECT_FALSE(check->done());
}

}  // namespace
}  // namespace velto
