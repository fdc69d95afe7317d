#pragma once
// What the media editor's flows (adding media, editing a track) need of the page whose project
// they change: the page's own state changes, its busy layer and its lines, and its video
// player. The page implements it; the flows hold the project and the playback themselves.
#include "video_editor_advanced/src/edit_project.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class MediaEditSession {
public:
    // One state change: the change, the redraw, then the draft.
    virtual void change(const std::function<void()>& apply) = 0;
    virtual void redraw() = 0;
    // Selects the track (and no trim section); inside a change.
    virtual void select(int trackId) = 0;
    virtual void markUnsaved() = 0;
    virtual std::optional<QString> busyText() const = 0;
    virtual void setBusy(std::optional<QString> text, std::optional<double> progress = std::nullopt) = 0;
    virtual void say(const QString& text) = 0;
    // The video track and its own sounds leave the project and the preview.
    virtual void dropVideo() = 0;
    // Opens the preview's player on the video track (none for a still).
    virtual QCoro::Task<> loadVideo(EditTrack track) = 0;

protected:
    ~MediaEditSession() = default;
};

}  // namespace velto
