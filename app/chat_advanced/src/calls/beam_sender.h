#pragma once
// The sender's side of a file beam once its channel is open: the header and the file read out
// in chunks of 16 KiB, never more than about 1 MiB unsent. The
// file beam (file_beams.h) owns one and says when the beam it sends for moved on.
#include "chat_advanced/src/calls/beam_link.h"
#include "platform/src/json.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class BeamSender {
public:
    static constexpr qsizetype chunkSize = 16384;
    static constexpr qint64 drainAbove = 1048576;
    static constexpr qint64 resumeAt = 524288;

    // Waits end with `owner`.
    explicit BeamSender(QObject* owner) : owner_(owner) {}
    ~BeamSender() { close(); }

    // The header, then the file at `path` in chunks, each counted with `sent`; false when
    // `current` stopped holding between chunks, true once the last chunk went or the beam
    // stopped while the channel drained. Throws when the file cannot be read.
    QCoro::Task<bool> send(std::shared_ptr<BeamChannel> channel, Json header, QString path, std::function<bool()> current,
                           std::function<bool()> transferring, std::function<void(qint64 bytes)> sent);
    // Lets the file go.
    void close();

private:
    QCoro::Task<> drain(const std::shared_ptr<BeamChannel>& channel, const std::function<bool()>& transferring);

    QObject* owner_;
    std::unique_ptr<QFile> file_;
};

}  // namespace velto
