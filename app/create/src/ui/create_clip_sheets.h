#pragma once
// The studio's sheets for one clip: the text screen's words, colours, size and length; the cut
// of a video; a clip's length, sound and fit; and its filter. Each edits the clip it is given in
// place, inside the project that owns it (found there by id at every change), and calls the
// change callback after every change, so closing a sheet in any way keeps what was changed. A
// sheet closes by itself once its clip is gone. Each completes when its sheet closes.
#include "create/src/create_project.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

using CreateChanged = std::function<void()>;

QCoro::Task<> editTextScreen(const QWidget* context, CreateProject& project, CreateClip& clip, CreateChanged onChanged);
QCoro::Task<> editClipCut(const QWidget* context, CreateProject& project, CreateClip& clip, CreateChanged onChanged);
QCoro::Task<> editClipSettings(const QWidget* context, CreateProject& project, CreateClip& clip, CreateChanged onChanged);
// `folder` is the draft's media folder, kept for a preview of the look.
QCoro::Task<> pickClipFilter(const QWidget* context, CreateProject& project, CreateClip& clip, QString folder,
                             CreateChanged onChanged);

// The words beside the sliders, shared with the sound sheet's.
QString createSizeText(double size);     // 100 × size, rounded: "7"
QString createSecondsText(double seconds);  // one decimal: "3.0 s"
QString createSoundText(double volume);  // "Off" below 0.01, else "100%"

}  // namespace velto
