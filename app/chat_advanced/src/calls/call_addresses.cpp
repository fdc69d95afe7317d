/*
 * Sorts the lines of an SDP text by whether they name a private IPv4 address, and reads its first
 * media id.
 */
#include "chat_advanced/src/calls/call_addresses.h"

#include <QRegularExpression>

namespace velto {

std::pair<QString, QStringList> CallAddresses::split(const QString& sdp) {
    QStringList kept;
    QStringList removed;
    for (const QString& line : sdp.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("a=candidate:")) && isPrivateV4(line)) removed.append(line.mid(2));
        else kept.append(line);
    }
    return {kept.join(QStringLiteral("\r\n")), removed};
}

bool CallAddresses::isPrivateV4(const QString& line) {
    const QStringList parts = line.trimmed().split(QLatin1Char(' '));
    if (parts.size() < 5) return false;
    const QStringList octets = parts[4].split(QLatin1Char('.'));
    // IPv6 addresses and host names do not give four parts, so they count as not private.
    if (octets.size() != 4) return false;
    bool aRead = false;
    bool bRead = false;
    const int a = octets[0].toInt(&aRead);
    const int b = octets[1].toInt(&bRead);
    if (!aRead || !bRead) return false;
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 100 && b >= 64 && b <= 127) ||
           (a == 169 && b == 254);
}

std::optional<QString> CallAddresses::firstMid(const QString& sdp) {
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    for (const QString& line : sdp.split(lineBreak)) {
        if (line.startsWith(QLatin1String("a=mid:"))) return line.mid(6).trimmed();
    }
    return std::nullopt;
}

}  // namespace velto
