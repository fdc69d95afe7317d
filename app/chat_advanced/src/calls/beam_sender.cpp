/*
 * Streams a file over an open channel: a JSON header, then binary chunks, then a closing JSON
 * message. Before each chunk it waits for the channel's unsent bytes to fall, so a fast disk
 * cannot fill memory ahead of a slow link. The callbacks passed in tell it between steps whether
 * the beam still goes on.
 */
#include "chat_advanced/src/calls/beam_sender.h"

#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <stdexcept>

namespace velto {

namespace {

constexpr std::chrono::milliseconds drainStep{25};

}  // namespace

void BeamSender::close() {
    if (file_) file_->close();
    file_.reset();
}

QCoro::Task<> BeamSender::drain(const std::shared_ptr<BeamChannel>& channel, const std::function<bool()>& transferring) {
    // With 1,200,000 bytes unsent it waits; the low-water event at 524,288 wakes it, and so does
    // each 25 ms timeout, after which anything up to 1,048,576 is enough to go on.
    while (channel->channel().bufferedAmount() > drainAbove) {
        if (!transferring()) break;
        channel->channel().setBufferedAmountLowThreshold(resumeAt);
        auto low = std::make_shared<Completion<>>();
        channel->onLow = [low] { low->complete(); };
        try {
            auto waiting = guarded(owner_, low->wait(drainStep));
            co_await waiting;
        } catch (const TimeoutException&) {
            // Looked at again.
        }
    }
    channel->onLow = nullptr;
}

QCoro::Task<bool> BeamSender::send(std::shared_ptr<BeamChannel> channel, Json header, QString path, std::function<bool()> current,
                                   std::function<bool()> transferring, std::function<void(qint64 bytes)> sent) {
    header["chunk"] = qint64(chunkSize);
    channel->channel().send(QString::fromUtf8(json::dump(header)));
    file_ = std::make_unique<QFile>(path);
    if (!file_->open(QIODevice::ReadOnly)) throw std::runtime_error(file_->errorString().toStdString());
    while (true) {
        // Asked before each read, since close() may have reset file_ during a wait; current has to
        // be false by then.
        if (!current()) co_return false;
        const QByteArray bytes = file_->read(chunkSize);
        if (bytes.isEmpty()) {
            // An empty read means either the end or a failure, and only the error code tells them
            // apart.
            if (file_->error() != QFileDevice::NoError) throw std::runtime_error(file_->errorString().toStdString());
            channel->channel().send(QStringLiteral("{\"done\":true}"));
            co_return true;
        }
        auto draining = guarded(owner_, drain(channel, transferring));
        co_await draining;
        if (!current()) co_return true;
        channel->channel().sendBytes(bytes);
        sent(bytes.size());
    }
}

}  // namespace velto
