#pragma once
// Holds the next write of a file that goes through "<path>.tmp": the temporary name is made a
// pipe whose reader waits until the test says the caller is free again (or five seconds have
// passed), so a write made on the calling thread holds that thread until then. `callerFree()`
// is said right after the call; `callerWasFreeFirst()` tells whether it came before the
// written bytes were taken, and `written()` gives them.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velto::testing_support {

class HeldWrite {
public:
    explicit HeldWrite(const QString& path) : pipe_((path + QStringLiteral(".tmp")).toStdString()) {
        QFile::remove(QString::fromStdString(pipe_));
        made_ = ::mkfifo(pipe_.c_str(), 0600) == 0;
        if (made_) reader_ = std::thread([this] { read(); });
    }
    ~HeldWrite() {
        callerFree();
        if (reader_.joinable()) {
            // A write that never came: open the pipe's other end so the reader's open returns.
            if (!opened_) {
                const int unblock = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
                if (unblock >= 0) ::close(unblock);
            }
            reader_.join();
        }
    }
    bool made() const { return made_; }
    void callerFree() {
        {
            std::lock_guard lock(mutex_);
            free_ = true;
        }
        freed_.notify_all();
    }
    // Waits until the writer has closed the pipe.
    bool callerWasFreeFirst() {
        if (reader_.joinable()) reader_.join();
        return freeFirst_;
    }
    QByteArray written() {
        if (reader_.joinable()) reader_.join();
        return bytes_;
    }

private:
    void read() {
        const int fd = ::open(pipe_.c_str(), O_RDONLY);
        opened_ = true;
        if (fd < 0) return;
        {
            std::unique_lock lock(mutex_);
            freeFirst_ = freed_.wait_for(lock, std::chrono::seconds(5), [this] { return free_; });
        }
        char block[65536];
        for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) bytes_.append(block, got);
        ::close(fd);
    }

    std::string pipe_;
    bool made_ = false;
    std::atomic<bool> opened_ = false;
    std::mutex mutex_;
    std::condition_variable freed_;
    bool free_ = false;
    bool freeFirst_ = false;
    QByteArray bytes_;
    std::thread reader_;
};

}  // namespace velto::testing_support
