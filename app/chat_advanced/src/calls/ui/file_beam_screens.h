#pragma once
// The screens of a file beam: the question that turns a file over 50 MB into a direct transfer
// to the friend's device, the one dialog that follows a beam on both devices from the offer to
// its end, and the banner through which the beam engine tells how it went.
#include "chat_advanced/src/calls/file_beams.h"
#include "chat_simple/src/models/chat_line.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class LinearProgress;
class VeltoDialogFrame;

struct FileBeamScreens {
    // The beam engine the screens read; the app's own unless a test or the gallery puts another.
    struct Sources {
        std::function<FileBeams&()> beams;
    };
    static Sources& sources();
    static FileBeams& beams() { return sources().beams(); }
    // True while a beam dialog is open; at most one is.
    static bool dialogShowing();
};

// The status line of the beam dialog in a phase that follows a beam under way.
QString beamStatusLine(BeamPhase phase, const QString& peerName, qint64 doneBytes, qint64 size);

// Asks first when `ask` ("Too big to send the usual way"), then starts the beam and opens the
// beam dialog 50 ms later while the page is still there. True when the beam was started.
QCoro::Task<bool> offerBeam(QWidget* context, bool ask, QString text, QString chatKey, std::optional<QString> mime,
                            QString name, QString path, std::optional<ChatLine> replyTo, qint64 size);

// Opens the beam dialog (on the root navigator without a context) when none is open and a beam
// is under way; completes when it closed, and the engine is back to idle then.
QCoro::Task<> showBeamDialog(QWidget* context = nullptr);

// A notice of the beam engine in the in-app banner, while the app's window is there.
void sayBeam(const QString& text);

// The dialog's content, redrawn on every change of the engine; once the beam ended it closes
// its route after the next frame.
class FileBeamDialog : public QWidget {
    Q_OBJECT
public:
    explicit FileBeamDialog(FileBeams& beams, QWidget* parent = nullptr);

    VeltoDialogFrame* frame() const { return frame_; }
    LinearProgress* bar() const { return bar_; }

Q_SIGNALS:
    // The beam ended and the dialog has nothing more to show.
    void finished();

private:
    void rebuild();
    void refresh();

    FileBeams& beams_;
    std::optional<BeamPhase> shown_;
    VeltoDialogFrame* frame_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* status_ = nullptr;
    LinearProgress* bar_ = nullptr;
    Timer closing_;
};

}  // namespace velto
