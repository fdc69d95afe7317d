#pragma once
// Fetching a chat line's sound or file for the line list, with the memory of media that the
// service answered as gone: such an id is told once per run, and later tries give nothing and
// say nothing.
#include "chat_simple/src/models/chat_line.h"

#include <QSet>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MediaFetch {
public:
    using Fetch = std::function<QCoro::Task<QString>(ChatLine line, bool voice)>;
    using Say = std::function<void(const QString& text)>;

    // The server ids answered as gone (404 or 410) in this run; only ever added to.
    static QSet<qint64>& gone();
    // The chat media store's playable path.
    static Fetch storePlayable();

    // The playable path of the line's voice note (voice) or attachment, or none; a failure is
    // said through `say`, except for media already known to be gone.
    static QCoro::Task<std::optional<QString>> playable(ChatLine line, bool voice, Fetch fetch, Say say);
};

}  // namespace velto
