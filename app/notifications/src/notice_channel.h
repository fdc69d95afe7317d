#pragma once
// The notification channel a notice goes out on: the ordinary channel, its silenced twin, or
// one channel per own sound (platforms fix a channel's sound once it exists).
#include <QString>
#include <optional>

namespace velto {

struct NoticeChannel {
    QString id;
    QString name;
    bool sound = true;

    bool operator==(const NoticeChannel&) const = default;

    // `soundUri` is ignored for a silent notice.
    static NoticeChannel of(const QString& baseId, const QString& baseName, bool silent,
                            const std::optional<QString>& soundUri);
};

}  // namespace velto
