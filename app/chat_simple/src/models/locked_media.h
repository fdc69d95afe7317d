#pragma once
// The reference to a sealed file that travels inside a sealed chat body in place of plain
// text: U+0001, "BWMEDIA1 ", then compact JSON. The senders write it; the server message
// reader and reply quotes read it.
#include <QString>
#include <optional>

namespace velto {

struct LockedMedia {
    static const QString prefix;  // U+0001 and "BWMEDIA1 ", ten characters

    QString text{};  // caption
    QString fileKey{};
    QString kind{};
    QString name{};
    QString mime{};
    QString title{};
    std::optional<qint64> ms{};

    QString encode() const;
    static std::optional<LockedMedia> parse(const QString& text);

    bool operator==(const LockedMedia&) const = default;
};

}  // namespace velto
