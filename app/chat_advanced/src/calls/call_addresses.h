#pragma once
// Reading candidate lines and SDP texts. Private-network candidates never travel inside a
// description or a "candidate" signal: they are cut out here and sent apart.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace velto {

class CallAddresses {
public:
    // The text without its private IPv4 "a=candidate:" lines, and those lines without "a=".
    static std::pair<QString, QStringList> split(const QString& sdp);
    // A candidate line whose address is in 10/8, 172.16/12, 192.168/16, 100.64/10 or 169.254/16.
    static bool isPrivateV4(const QString& line);
    // The first "a=mid:" of the text, or none.
    static std::optional<QString> firstMid(const QString& sdp);
};

}  // namespace velto
