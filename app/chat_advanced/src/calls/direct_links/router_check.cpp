/*
 * Measures the router with a single UDP socket and posts two findings, the mapping and the
 * filtering. run() decides whether a measurement is due and lets simultaneous callers share it;
 * measure() contains failures and closes the socket; measureOn() goes through the steps in order.
 * The socket's readyRead handler stores each datagram as text and completes the STUN answer being
 * waited for, so stun() and the wait for the knock both live off the same reader. doneFor_ is set
 * only after the report went through, so a run that stops earlier is repeated by the next run().
 */
#include "chat_advanced/src/calls/direct_links/router_check.h"

#include "account/src/services/velto_account.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <stdexcept>

namespace velto {

namespace {

// The magic cookie of every STUN message (RFC 5389).
const QByteArray magicCookie = QByteArray::fromHex("2112a442");

// One character per byte, with bytes above 127 replaced, so binary STUN answers can sit in the
// same list as the knock, which is looked up there as plain text.
QString asciiText(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) text.append(uchar(byte) > 127 ? QChar(QChar::ReplacementCharacter) : QChar(uchar(byte)));
    return text;
}

// The caller makes sure that at + 1 is within the bytes. For example 0x21 0x12 gives 0x2112.
quint16 bigEndian16(const QByteArray& bytes, qsizetype at) {
    return quint16((uchar(bytes[at]) << 8) | uchar(bytes[at + 1]));
}

QCoro::Task<std::optional<QHostAddress>> resolve(QString host) {
    // An address written out in the setting needs no lookup. For a name, the first IPv4 address is
    // taken, because the socket is bound to IPv4; a name without one gives nullopt.
    if (QHostAddress literal; literal.setAddress(host)) co_return literal;
    auto found = std::make_shared<Completion<QHostInfo>>();
    QObject context;
    QHostInfo::lookupHost(host, &context, [found](const QHostInfo& info) { found->complete(info); });
    auto waiting = found->wait();
    const QHostInfo info = co_await waiting;
    for (const QHostAddress& address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol) co_return address;
    co_return std::nullopt;
}

}  // namespace

// One run's socket, every datagram it received as text, and the STUN answer it waits for.
struct RouterCheck::Run {
    QUdpSocket socket;
    QStringList received;
    std::function<bool(const QNetworkDatagram&)> wanted;
    std::shared_ptr<Completion<QByteArray>> answer;

    void read() {
        // Empties the queue each time, since the socket does not announce further datagrams while
        // earlier ones are left unread.
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            received.append(asciiText(datagram.data()));
            if (answer && wanted && wanted(datagram)) answer->complete(datagram.data());
        }
    }
};

RouterCheck::RouterCheck(RouterCheckHost& host, std::shared_ptr<ApiClient> api, StunServer first, StunServer second)
    : host_(host), api_(std::move(api)), first_(std::move(first)), second_(std::move(second)) {}

RouterCheck::StunServer RouterCheck::stunFromSetting(const std::optional<QStringList>& value, int index) {
    const StunServer builtIn = index == 0 ? firstStun : secondStun;
    if (!value || index < 0 || index >= value->size()) return builtIn;
    const QString entry = value->at(index).trimmed();
    const qsizetype colon = entry.lastIndexOf(u':');
    bool isNumber = false;
    // The last colon splits host from port, and it must not be the first character, so the host
    // cannot be empty. "host:3478" gives host and 3478; ":3478", "host" and "host:70000" all fall
    // back to the built-in server.
    const uint port = colon > 0 ? entry.mid(colon + 1).toUInt(&isNumber) : 0;
    if (!isNumber || port == 0 || port > 65535) return builtIn;
    return StunServer{entry.left(colon), quint16(port)};
}

namespace {

// The account and the calls' STUN setting of the app.
class AppRouterCheckHost final : public RouterCheckHost {
public:
    QString token() const override {
        return VeltoAccount::instance().deviceToken();
    }
    qint64 account() const override {
        const auto& account = VeltoAccount::instance().account();
        return VeltoAccount::instance().signedIn() && account ? account->userId : qint64(0);
    }
    // Without a hook the calls use their usual servers, which counts as public; only a hook that
    // returns an empty list turns the check off.
    bool publicStun() const override { return !VeltoCalls::hooks.stunServers || !VeltoCalls::hooks.stunServers().isEmpty(); }
};

}  // namespace

RouterCheck& RouterCheck::instance() {
    static AppRouterCheckHost host;
    static RouterCheck check = [] {
        // The setting is read once, when the check is first asked for; a later change of it does
        // not reach this instance.
        const std::optional<QStringList> setting = Preferences::instance().getTextList(stunSetting);
        return RouterCheck(host, std::make_shared<ApiClient>(ApiClient::kDefaultTimeout), stunFromSetting(setting, 0),
                           stunFromSetting(setting, 1));
    }();
    return check;
}

// Tied to the account, so signing in with another one makes the check due again without again().
// Zero means no account is done.
bool RouterCheck::done() const { return doneFor_ != 0 && host_.account() == doneFor_; }

QCoro::Task<> RouterCheck::run() {
    const qint64 account = host_.account();
    if (account == 0 || done() || !host_.publicStun()) co_return;
    // The account is fixed at the start of the run. If the member switches accounts meanwhile, the
    // result is still noted for the one that was measured.
    auto sharing = running_.run([this, account] { return measure(account); });
    co_await sharing;
}

QByteArray RouterCheck::bindingRequest(const QByteArray& transactionId) {
    QByteArray request;
    request.append(char(0x00)).append(char(0x01)).append(char(0x00)).append(char(0x00));
    request.append(magicCookie);
    request.append(transactionId);
    return request;
}

bool RouterCheck::sameId(const QByteArray& datagram, const QByteArray& transactionId) {
    // The 20-byte STUN header is 2 bytes of type, 2 of length, 4 of cookie and then the 12 bytes
    // of id, hence the offset 8.
    return datagram.size() >= 20 && datagram.mid(8, 12) == transactionId;
}

std::optional<quint16> RouterCheck::mappedPort(const QByteArray& datagram) {
    if (datagram.size() < 20 || uchar(datagram[0]) != 0x01 || uchar(datagram[1]) != 0x01) return std::nullopt;
    qsizetype at = 20;
    while (at + 4 <= datagram.size()) {
        const quint16 type = bigEndian16(datagram, at);
        const quint16 length = bigEndian16(datagram, at + 2);
        // The port is sent XORed with the upper half of the magic cookie: 0xA147 on the wire gives
        // 0xA147 ^ 0x2112 = 0x8055, port 32853.
        if (type == 0x0020 && at + 8 <= datagram.size() && uchar(datagram[at + 5]) == 0x01)
            return quint16(bigEndian16(datagram, at + 6) ^ 0x2112);
        // Attributes are padded to a multiple of four, but the length field leaves the padding
        // out: a length of 5 moves on by 4 + 8 = 12 bytes.
        at += 4 + ((length + 3) / 4) * 4;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<quint16>> RouterCheck::stun(std::shared_ptr<Run> run, StunServer server) {
    auto resolving = resolve(server.host);
    const std::optional<QHostAddress> address = co_await resolving;
    if (!address) co_return std::nullopt;
    QByteArray id(12, Qt::Uninitialized);
    QRandomGenerator::system()->generate(id.begin(), id.end());
    const QByteArray request = bindingRequest(id);
    const QHostAddress from = *address;
    // Both tries use the same id, so a late answer to the first request still counts during the
    // second. A silent server costs at most 2 × 1500 ms; a failed write throws and ends the whole
    // measurement.
    for (int tryNumber = 0; tryNumber < stunTries; ++tryNumber) {
        run->answer = std::make_shared<Completion<QByteArray>>();
        run->wanted = [from, id](const QNetworkDatagram& datagram) {
            return datagram.senderAddress().isEqual(from, QHostAddress::TolerantConversion) && sameId(datagram.data(), id);
        };
        if (run->socket.writeDatagram(request, from, server.port) < 0)
            throw std::runtime_error(run->socket.errorString().toStdString());
        try {
            auto waiting = run->answer->wait(stunWithin);
            const QByteArray answer = co_await waiting;
            if (const std::optional<quint16> port = mappedPort(answer)) co_return port;
        } catch (const TimeoutException&) {
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> RouterCheck::measure(qint64 account) {
    auto run = std::make_shared<Run>();
    auto measuring = attempt(measureOn(run, account));
    // Failures end here in a debug line, which is how run() can promise not to fail, and the
    // socket is closed either way.
    if (const Attempt<> measured = co_await measuring; !measured)
        debugLine(QStringLiteral("router check: ") + errorText(measured.failure()));
    run->socket.close();
}

QCoro::Task<> RouterCheck::measureOn(std::shared_ptr<Run> run, qint64 account) {
    if (!run->socket.bind(QHostAddress::AnyIPv4, 0)) throw std::runtime_error(run->socket.errorString().toStdString());
    // The handler holds a plain pointer: the socket is part of the run, so the connection ends
    // with it, whereas a shared pointer here would keep the run alive through its own socket.
    QObject::connect(&run->socket, &QUdpSocket::readyRead, [held = run.get()] { held->read(); });
    auto asking = stun(run, first_);
    // Both servers must be asked from this one socket, because comparing the public ports only
    // tells something when the local port is the same. If either gives no port, nothing is
    // reported.
    const std::optional<quint16> firstPort = co_await asking;
    if (!firstPort) co_return;
    auto askingAgain = stun(run, second_);
    const std::optional<quint16> secondPort = co_await askingAgain;
    if (!secondPort) co_return;
    const QString mapping = *firstPort == *secondPort ? QStringLiteral("same") : QStringLiteral("varies");

    const QString token = host_.token();
    ApiClient::SendOptions once;
    once.once = true;
    auto knocking = api_->send(QStringLiteral("POST"), knockPath, Json{{"port", *firstPort}}, token, once);
    const Json knock = co_await knocking;
    QString filtering;
    const QString knockToken = json::text(knock, "token");
    // Unless the service says it sent something and names its token, a missing knock would prove
    // nothing, so filtering then stays empty in the report.
    if (json::flag(knock, "udp") && json::integerOr(knock, "sent") > 0 && !knockToken.isEmpty()) {
        const QString expected = QStringLiteral("VELTOKNOCK ") + knockToken;
        const Timestamp until = Clock::nowUtc().plusMillis(std::chrono::milliseconds(knockWithin).count());
        // The knock can arrive before the service's reply does, and the reader has then already
        // stored it. Otherwise the list is looked at every 50 ms for up to 2 s.
        bool arrived = run->received.contains(expected);
        while (!arrived && Clock::nowUtc() < until) {
            auto pausing = delay(knockLookEvery);
            co_await pausing;
            run->read();
            arrived = run->received.contains(expected);
        }
        filtering = arrived ? QStringLiteral("open") : QStringLiteral("closed");
    }
    ApiClient::SendOptions report;
    report.once = true;
    report.allowEmpty = true;
    auto reporting = api_->send(QStringLiteral("POST"), reportPath,
                                      Json{{"mapping", mapping.toStdString()}, {"filtering", filtering.toStdString()}},
                                      token, report);
    co_await reporting;
    doneFor_ = account;
}

}  // namespace velto
