/*
 * Holds the shared thread ids, the JSON form of a thread and the tests on thread ids. The colour
 * depends on the id alone, so renaming a thread keeps it.
 */
#include "chat_simple/src/models/chat_thread.h"

#include "chat_simple/src/models/chat_json.h"

#include <QRegularExpression>

namespace velto {

const QString ChatThread::disappearing = QStringLiteral("disappearing");
const QString ChatThread::system = QStringLiteral("system");
const QString ChatThread::veltoLocate = QStringLiteral("velto-locate");
const QString ChatThread::accountSecurity = QStringLiteral("account-security");
const QString ChatThread::otherDevices = QStringLiteral("other-devices");
const QString ChatThread::thisDeviceNote = QStringLiteral(u"Stays on this computer — never sent anywhere");

Json ChatThread::toJson() const {
    Json out = Json::object();
    chatjson::putText(out, "id", id);
    chatjson::putText(out, "name", name);
    return out;
}

std::optional<ChatThread> ChatThread::fromJson(const Json& value) {
    const QString id = json::text(value, "id");
    const auto name = json::optionalText(value, "name");
    // An empty name is accepted, a missing one is not.
    if (id.isEmpty() || !name) return std::nullopt;
    return ChatThread{id, *name};
}

QColor ChatThread::colour() const {
    quint32 h = 0;
    // The mask holds the hash to 31 bits. For "ab" it goes 97, then 97 * 31 + 98 = 3105, and 3105
    // % 360 gives a hue of 225 degrees.
    for (const QChar c : id) h = (h * 31 + c.unicode()) & 0x7fffffffu;
    return QColor::fromHslF(float(h % 360) / 360.0f, 0.62f, 0.46f, 1.0f);
}

bool ChatThread::isOldDeviceThread(const QString& id) {
    // Both anchors matter: "devices-3-8" matches, "devices-3-8-x" does not.
    static const QRegularExpression pair(QStringLiteral(R"(^devices-(\d+)-(\d+)$)"));
    return pair.match(id).hasMatch();
}

bool ChatThread::betweenDevices(const QString& id) { return id == otherDevices || isOldDeviceThread(id); }

bool ChatThread::isLocateKind(const Json& value) {
    return value.is_string() && json::toText(value).startsWith(QLatin1String("locate"));
}

}  // namespace velto
