#include "webrtc/src/gst/gst_translation.h"

#include "platform/src/json.h"

#include <QUrl>
#include <QUrlQuery>
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

namespace velto::gst {

namespace {

// "stun:host:port" or "turn:host:port?transport=udp" → (scheme, "host:port").
std::pair<QString, QString> schemeAndAddress(const QString& url) {
    const qsizetype colon = url.indexOf(u':');
    if (colon < 0) return {};
    QString address = url.mid(colon + 1);
    if (address.startsWith(QLatin1String("//"))) address = address.mid(2);
    const qsizetype query = address.indexOf(u'?');
    if (query >= 0) address = address.left(query);
    return {url.left(colon).toLower(), address};
}

QString percentEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

Json valueOf(const GValue* value);

Json structureOf(const GstStructure* structure) {
    Json object = Json::object();
    const int fields = gst_structure_n_fields(structure);
    for (int i = 0; i < fields; ++i) {
        const char* name = gst_structure_nth_field_name(structure, i);
        const GValue* value = gst_structure_get_value(structure, name);
        if (G_VALUE_TYPE(value) == GST_TYPE_WEBRTC_STATS_TYPE) {
            GEnumClass* types = G_ENUM_CLASS(g_type_class_ref(GST_TYPE_WEBRTC_STATS_TYPE));
            const GEnumValue* type = g_enum_get_value(types, g_value_get_enum(value));
            object["type"] = type ? type->value_nick : "unknown";
            g_type_class_unref(types);
            continue;
        }
        object[camelCase(QString::fromUtf8(name)).toStdString()] = valueOf(value);
    }
    return object;
}

Json valueOf(const GValue* value) {
    const GType type = G_VALUE_TYPE(value);
    if (type == G_TYPE_STRING) {
        const char* text = g_value_get_string(value);
        return text ? Json(text) : Json();
    }
    if (type == G_TYPE_BOOLEAN) return Json(bool(g_value_get_boolean(value)));
    if (type == G_TYPE_INT) return Json(g_value_get_int(value));
    if (type == G_TYPE_UINT) return Json(g_value_get_uint(value));
    if (type == G_TYPE_INT64) return Json(qint64(g_value_get_int64(value)));
    if (type == G_TYPE_UINT64) return Json(quint64(g_value_get_uint64(value)));
    if (type == G_TYPE_DOUBLE) return Json(g_value_get_double(value));
    if (type == G_TYPE_FLOAT) return Json(double(g_value_get_float(value)));
    if (type == GST_TYPE_STRUCTURE) return structureOf(gst_value_get_structure(value));
    if (G_TYPE_IS_ENUM(type)) {
        GEnumClass* kinds = G_ENUM_CLASS(g_type_class_ref(type));
        const GEnumValue* kind = g_enum_get_value(kinds, g_value_get_enum(value));
        Json nick = kind ? Json(kind->value_nick) : Json();
        g_type_class_unref(kinds);
        return nick;
    }
    gchar* text = gst_value_serialize(value);
    Json serialised = text ? Json(text) : Json();
    g_free(text);
    return serialised;
}

// The value of an SDP attribute line ("a=name:value").
std::optional<QString> attribute(const QString& line, QLatin1String name) {
    if (!line.startsWith(QLatin1String("a=")) || !line.mid(2).startsWith(name) || line.size() <= 2 + name.size() ||
        line[2 + name.size()] != u':')
        return std::nullopt;
    return line.mid(3 + name.size()).trimmed();
}

}  // namespace

std::optional<QString> stunServer(const RtcConfiguration& configuration) {
    for (const RtcIceServer& server : configuration.iceServers) {
        for (const QString& url : server.urls) {
            const auto [scheme, address] = schemeAndAddress(url);
            if (scheme == QLatin1String("stun") && !address.isEmpty()) return QStringLiteral("stun://") + address;
        }
    }
    return std::nullopt;
}

QStringList turnServers(const RtcConfiguration& configuration) {
    QStringList uris;
    for (const RtcIceServer& server : configuration.iceServers) {
        for (const QString& url : server.urls) {
            const auto [scheme, address] = schemeAndAddress(url);
            if ((scheme != QLatin1String("turn") && scheme != QLatin1String("turns")) || address.isEmpty()) continue;
            QString uri = scheme + QStringLiteral("://") + percentEncoded(server.username) + QLatin1Char(':') +
                          percentEncoded(server.credential) + QLatin1Char('@') + address;
            // Without its transport an address is tried over UDP and TCP both.
            const QString transport = relayTransport(url);
            if (scheme == QLatin1String("turn") && !transport.isEmpty()) uri += QStringLiteral("?transport=") + transport;
            uris.append(uri);
        }
    }
    return uris;
}

QString relayTransport(const QString& url) {
    const auto [scheme, address] = schemeAndAddress(url);
    if (scheme == QLatin1String("turns")) return QStringLiteral("tls");
    if (scheme != QLatin1String("turn")) return {};
    const QString transport = QUrlQuery(url.section(u'?', 1)).queryItemValue(QStringLiteral("transport")).toLower();
    return transport == QLatin1String("udp") || transport == QLatin1String("tcp") ? transport : QString();
}

QString relayHost(const QString& url) {
    const QString address = schemeAndAddress(url).second;
    if (address.startsWith(u'[')) return address.mid(1, address.indexOf(u']') - 1);
    return address.section(u':', 0, 0);
}

QString camelCase(const QString& hyphenated) {
    QString camel;
    bool upper = false;
    for (const QChar c : hyphenated) {
        if (c == u'-') {
            upper = true;
            continue;
        }
        camel.append(upper ? c.toUpper() : c);
        upper = false;
    }
    return camel;
}

RtcStatsReport statsReport(const GstStructure* stats) {
    RtcStatsReport report;
    if (!stats) return report;
    const int fields = gst_structure_n_fields(stats);
    for (int i = 0; i < fields; ++i) {
        const GValue* value = gst_structure_get_value(stats, gst_structure_nth_field_name(stats, i));
        if (G_VALUE_TYPE(value) != GST_TYPE_STRUCTURE) continue;
        report.add(structureOf(gst_value_get_structure(value)));
    }
    return report;
}

std::optional<QString> iceUfrag(const QString& sdp) {
    for (const QString& raw : sdp.split(QLatin1Char('\n'))) {
        if (auto ufrag = attribute(raw.trimmed(), QLatin1String("ice-ufrag"))) return ufrag;
    }
    return std::nullopt;
}

std::optional<QString> streamIdOf(const QString& sdp, const QString& kind) {
    bool inKind = false;
    for (const QString& raw : sdp.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("m="))) inKind = line.mid(2).startsWith(kind + QLatin1Char(' '));
        if (!inKind) continue;
        if (auto msid = attribute(line, QLatin1String("msid"))) return msid->section(u' ', 0, 0);
    }
    return std::nullopt;
}

}  // namespace velto::gst
