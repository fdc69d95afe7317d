#pragma once
// The record behind a session code: everything a guest needs to reach and trust the host of a
// session. The host writes it as "mc1:" and the base64url of its JSON; guests read it back from
// whatever the member scanned or pasted.
#include <QString>
#include <optional>

namespace velto {

// The values SessionPayload::copyWith may replace; an empty member keeps the old value.
struct SessionPayloadChanges {
    std::optional<QString> host{};
    std::optional<QString> publicHost{};
    std::optional<bool> relay{};
    std::optional<bool> locked{};
    std::optional<QString> hostPin{};
    std::optional<QString> token{};
};

struct SessionPayload {
    static inline const QString prefix = QStringLiteral("mc1:");
    static inline const QString defaultHostName = QStringLiteral("Velto member");
    static inline const QString defaultCountryCode = QStringLiteral("1");

    QString host{};         // the host's IPv4 address on the local network, or ""
    int port = 0;           // the port of the host's local WebSocket server
    QString salt{};         // the contact digests' salt, base64url with "=" (44 characters)
    QString token{};        // the session's name: 8 characters of the token alphabet
    QString hostName{};
    QString countryCode{};  // digits only
    QString publicHost{};   // an internet address of the host, or ""
    bool relay = false;     // the host is registered on the service's relay under the token
    bool locked = false;    // written and read, but nothing depends on it
    QString hostPin{};      // the host's public PIN, or ""
    QString sessionKey{};   // mixed into the link handshake; base64url without "=" (43 characters)

    QString encode() const;
    // None for anything that is not a whole code; never throws.
    static std::optional<SessionPayload> tryDecode(const QString& text);
    SessionPayload copyWith(const SessionPayloadChanges& changes) const;
    // For logs: "SessionPayload(host:port, host=name)".
    QString toString() const;

    bool operator==(const SessionPayload&) const = default;
};

}  // namespace velto
