#pragma once
// Words still being worked out for a piece of recorded sound, looked up by the very buffer
// the sound is in (not by equal contents). An entry does not keep its buffer alive: once the
// buffer is gone its entry is too. The chat's transcript splitting asks before it writes a
// sent recording's transcript and, when words are pending, waits for them.
#include "media/src/timed_words.h"
#include "toolkit_core/src/tasks.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

namespace velto {

class RecordedWords {
public:
    // Completes with the cues, or with none when no words came out.
    using Pending = std::shared_ptr<Completion<std::optional<QList<TimedWords>>>>;

    // The process-wide lookup.
    static RecordedWords& instance();

    void attach(const std::shared_ptr<const QByteArray>& bytes, Pending pending);
    // The pending result attached to exactly this buffer, or none.
    std::optional<Pending> of(const std::shared_ptr<const QByteArray>& bytes);

private:
    struct Entry {
        std::weak_ptr<const QByteArray> bytes;
        Pending pending;
    };
    void dropExpired();

    std::vector<Entry> entries_;
};

}  // namespace velto
