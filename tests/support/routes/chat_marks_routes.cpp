// What the service tells the other side after a member changed a message: an edit
// ("BWEDIT1 " + id, a line feed and the new body as the editor sealed it), a delete
// ("BWDEL1 " + id), a change of reactions ("BWREACT1 " + id) and a transcript, whole or one
// piece ("BWXSCR1 " + id, a line feed and the text as its writer sealed it; none for a reset).
// The message routes change the stored message; this watches their answers and writes the line
// from the member who made the change to the other party of the chat (or the group) once a
// change was accepted.
#include "routes/feature_routes.h"
#include "routes/message_store.h"
#include "test_service.h"

#include <QRegularExpression>

namespace velto {

namespace {

struct PendingChange {
    QString request;  // method and path: a test may clear the request log in between
    QString line;
    qint64 from = 0;
    qint64 toUserId = 0;
    qint64 groupId = 0;
};

std::optional<QString> bearerOf(const LoggedRequest& request) {
    for (const auto& [name, value] : request.headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) != 0 || !value.startsWith("Bearer ")) continue;
        return QString::fromUtf8(value.mid(7).trimmed());
    }
    return std::nullopt;
}

// The line a request would make, read before the route changes (or removes) the message.
std::optional<PendingChange> changeOf(TestService& service, const LoggedRequest& request) {
    static const QRegularExpression path(QStringLiteral("^/api/messages/(\\d+)(/reactions|/transcript|/transcript/reset)?$"));
    const auto match = path.match(request.path);
    if (!match.hasMatch()) return std::nullopt;
    const QString part = match.captured(2);
    const bool reactions = part == QLatin1String("/reactions");
    const QString id = match.captured(1);
    QString line;
    if (part == QLatin1String("/transcript") && request.method == QLatin1String("PUT")) {
        const std::optional<Json> body = json::parse(request.body);
        if (!body) return std::nullopt;
        line = QStringLiteral("BWXSCR1 ") + id + QLatin1Char('\n') + json::text(*body, "text");
    } else if (part == QLatin1String("/transcript/reset") && request.method == QLatin1String("POST")) {
        line = QStringLiteral("BWXSCR1 ") + id + QLatin1Char('\n');
    } else if (!part.isEmpty() && !reactions) {
        return std::nullopt;
    } else if (reactions && request.method == QLatin1String("PUT")) {
        line = QStringLiteral("BWREACT1 ") + id;
    } else if (!reactions && request.method == QLatin1String("PUT")) {
        const std::optional<Json> body = json::parse(request.body);
        if (!body) return std::nullopt;
        line = QStringLiteral("BWEDIT1 ") + id + QLatin1Char('\n') + json::text(*body, "body");
    } else if (!reactions && request.method == QLatin1String("DELETE")) {
        line = QStringLiteral("BWDEL1 ") + id;
    } else {
        return std::nullopt;
    }
    const std::optional<QString> token = bearerOf(request);
    const std::optional<ServiceDevice> caller = token ? service.devices().byToken(*token) : std::nullopt;
    const Json* message = messagestore::find(service, id.toLongLong());
    if (!caller || !message) return std::nullopt;
    const qint64 sender = json::integerOr(*message, "fromUserId");
    const qint64 receiver = json::integerOr(*message, "toUserId");
    PendingChange change{request.method + QLatin1Char(' ') + request.path, line, caller->userId, caller->userId == sender ? receiver : sender,
                         json::integerOr(*message, "groupId")};
    return change;
}

}  // namespace

void addChatMarksRoutes(TestService& service) {
    auto pending = std::make_shared<QHash<int, PendingChange>>();
    QObject::connect(&service, &TestService::requestLogged, &service, [&service, pending](int index) {
        if (auto change = changeOf(service, service.requests().at(index))) pending->insert(index, *change);
    });
    QObject::connect(&service, &TestService::requestAnswered, &service, [&service, pending](int index) {
        const auto change = pending->constFind(index);
        if (change == pending->cend()) return;
        const PendingChange made = *change;
        pending->erase(change);
        if (index >= service.requests().size()) return;
        const LoggedRequest& request = service.requests().at(index);
        if (request.method + QLatin1Char(' ') + request.path != made.request) return;
        if (request.status < 200 || request.status >= 300) return;
        Json line = Json{{"fromUserId", made.from}, {"body", made.line.toStdString()}};
        if (made.groupId > 0) line["groupId"] = made.groupId;
        else line["toUserId"] = made.toUserId;
        messagestore::add(service, std::move(line));
    });
}

}  // namespace velto
