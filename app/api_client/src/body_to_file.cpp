/*
 * Streams an answer into a file through one function that handles the first bytes, each later
 * arrival and the remainder alike, so the bytes stay in order and one flag records whether all
 * were written.
 */
#include "api_client/src/body_to_file.h"

#include "api_client/src/lane_stream.h"
#include "toolkit_core/src/timers.h"

#include <QFile>

namespace velto {

QCoro::Task<bool> writeBodyTo(std::shared_ptr<LaneStream> stream, QFile& file, std::chrono::milliseconds limit,
                              std::function<void(const QByteArray& piece)> seen) {
    bool written = true;
    const auto keep = [&file, &written, &seen](const QByteArray& piece) {
        if (seen) seen(piece);
        // After one failed or short write nothing more is written, but later pieces still reach
        // `seen`.
        written = written && file.write(piece) == piece.size();
    };
    keep(stream->readAvailable());  // what came with the status
    QObject::connect(stream.get(), &LaneStream::readyRead, stream.get(), [&keep, raw = stream.get()] {
        keep(raw->readAvailable());
    });
    Timer cancel = Timer::singleShot(limit, [raw = stream.get()] { raw->cancel(); });
    try {
        auto rest = stream->readAll();
        keep(co_await rest);
        // QFile buffers its writes, so a full disk may show only at this flush.
        written = written && file.flush();
    } catch (...) {
        file.close();
        file.remove();
        throw;
    }
    file.close();
    if (!written) file.remove();
    co_return written;
}

}  // namespace velto
