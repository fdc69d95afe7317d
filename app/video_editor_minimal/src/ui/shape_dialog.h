#pragma once
// The mirror and rotate question of the simple video editor: a dialog with one live tile of the
// video per option, each with that option's mirror and turns, and a text button for no change
// of that kind. It answers the tapped tile's mirror and turns, or none when it was closed.
#include "video_editor_minimal/src/ui/shaped_video.h"

#include <QMetaType>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class MediaPlayer;

struct ShapeChoice {
    VideoEdit::Mirror mirror = VideoEdit::Mirror::none;
    int turns = 0;
};

enum class ShapeQuestion { mirror, turn };

// Asks about the mirror (with the current turns on every tile) or the turns (with the current
// mirror), over the video of `player`.
QCoro::Task<std::optional<ShapeChoice>> askShape(QWidget* context, MediaPlayer* player, ShapeQuestion question,
                                                 ShapeChoice current);

}  // namespace velto

Q_DECLARE_METATYPE(velto::ShapeChoice)
