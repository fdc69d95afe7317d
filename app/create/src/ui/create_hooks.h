#pragma once
// The ways into other subsystems the create studio uses: picking photos and videos, the camera
// and the photo editor. The Create tab fills them; the studio offers only what is filled.
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class CreateStudioPage;

class CreateHooks {
public:
    struct Hooks {
        // The paths of the pictures and videos the member picked; empty when none.
        std::function<QCoro::Task<QStringList>(QWidget* context)> pickMedia;
        // The path of the photo or video taken, or none.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> camera;
        // The edited picture's bytes, or none when the member left without saving.
        std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context, QByteArray bytes)> editPhoto;
        // "Next": making and posting the post the studio shows.
        std::function<QCoro::Task<>(CreateStudioPage* studio)> publish;
        VELTO_HOOK_FIELDS(pickMedia, camera, editPhoto, publish)
    };
    static inline Hooks hooks;
};

}  // namespace velto
