/*
 * Finds a media file's length by opening it in a player while a timer runs against it. The open
 * and the timer both report to one shared LengthWait; the first report decides, and
 * createMediaSeconds then reads the length or logs the failure. Shared ownership lets the open end
 * after the caller has already given up.
 */
#include "create/src/create_media_seconds.h"

#include "create/src/create_media_sources.h"
#include "media/src/media_player.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>

namespace velto {

namespace {

// Says once that the player opened, failed or ran out of time, whichever comes first.
class LengthWait : public QObject {
    Q_OBJECT
public:
    // No failure means the file opened. The flag is set before the signal goes out, so later
    // reports, such as the timer firing after a successful open, change nothing.
    void settle(std::optional<QString> failure) {
        if (settled) return;
        settled = true;
        this->failure = std::move(failure);
        emit over();
    }
    bool settled = false;
    std::optional<QString> failure;

signals:
    void over();
};

QString sourceOf(const QString& path) { return createAddressOf(path); }

// The arguments are taken by value because the coroutine keeps them across its wait and may
// outlive its caller.
QCoro::Task<> opening(std::shared_ptr<MediaPlayer> player, std::shared_ptr<LengthWait> wait, QString source) {
    std::optional<QString> failure;
    try {
        co_await player->open(MediaSource::of(source));
    } catch (...) {
        // A thrown error becomes a failure text, so settle is still reached and the caller need
        // not wait for the timer.
        failure = errorText(std::current_exception());
    }
    wait->settle(failure);
}

}  // namespace

QCoro::Task<double> createMediaSeconds(QString path, bool isVideo) {
    // The same player reads sound and pictures; a video is only told apart by its picture.
    Q_UNUSED(isVideo);
    std::shared_ptr<MediaPlayer> player = MediaPlayer::create();
    auto wait = std::make_shared<LengthWait>();
    startTask(QStringLiteral("create"), opening(player, wait, sourceOf(path)));
    // A signal is not remembered: if the open ended before startTask returned, waiting for it now
    // would never finish.
    if (!wait->settled) {
        Timer late = Timer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(createLengthWait),
                                       [wait] { wait->settle(QStringLiteral("no answer in time")); });
        co_await qCoro(wait.get(), &LengthWait::over);
    }
    if (wait->failure) {
        debugLine(QStringLiteral("create: length of ") + path + QStringLiteral(": ") + *wait->failure);
        co_return 0.0;
    }
    // Cut to whole milliseconds before dividing, so 2.3459 s becomes 2345 and then 2.345.
    co_return double(std::chrono::duration_cast<std::chrono::milliseconds>(player->length()).count()) / 1000;
}

}  // namespace velto

#include "create_media_seconds.moc"
