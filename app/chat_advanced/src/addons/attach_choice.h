#pragma once
// The catalogue of ways to attach something, each with the look the attach sheet and the camera
// menu give it, and the picker each opens (AttachPicker::pick). The camera capture page is
// reached through a slot, empty until the camera subsystem fills it.
#include "chat_advanced/src/addons/picked_file.h"
#include "platform/src/file_type_group.h"
#include "toolkit_core/src/hooks.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

enum class AttachChoice { takePhoto, recordVideo, photos, video, audioFile, document, anyFile, videoMessage };

struct AttachChoiceLook {
    QString icon;
    QString label;
    QColor colour;
};

AttachChoiceLook lookOf(AttachChoice choice);
// Every choice, in the catalogue's order.
std::vector<AttachChoice> allAttachChoices();

// The type groups of the file dialogs.
FileTypeGroup audioTypes();
FileTypeGroup documentTypes();
FileTypeGroup anyFileTypes();
// The picture and video filter the image picker uses.
FileTypeGroup photoAndVideoTypes();
FileTypeGroup videoTypes();

class AttachPicker {
public:
    struct Hooks {
        // The camera page for a photo or, with a length limit, a video; none when nothing was taken.
        std::function<QCoro::Task<std::optional<PickedFile>>(QWidget* context, bool video,
                                                             std::optional<std::chrono::seconds> longest)>
            capture;
        VELTO_HOOK_FIELDS(capture)
    };
    static inline Hooks hooks;

    // The picked files in the picker's order; empty when the member cancels. A picker that
    // fails throws.
    static QCoro::Task<std::vector<PickedFile>> pick(QWidget* context, AttachChoice choice);
    // Whether the camera page can be opened at all.
    static bool canCapture() { return bool(hooks.capture); }
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::AttachChoice)
