#pragma once
// The seam between the photo editor and the face looks: the faces page is reached through
// editFaces, which the face-filter package fills at start-up, and the editor shows its "Faces"
// button only while shown() holds.
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/json_value.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class PhotoEditorFaces {
public:
    struct Answer {
        QByteArray bytes;         // the photo as opened with the look on it
        std::optional<Json> look;  // the look as its JSON map; none: no look
    };
    // (context, the photo as opened, the look so far) → the new photo and look, or none when the
    // member backed out.
    using EditFaces =
        std::function<QCoro::Task<std::optional<Answer>>(QWidget* context, QByteArray photo, std::optional<Json> look)>;

    struct Hooks {
        EditFaces editFaces;
        // Whether the "Faces" button is wanted; empty: yes.
        std::function<bool()> shownTest;
        VELTO_HOOK_FIELDS(editFaces, shownTest)
    };
    static inline Hooks hooks;

    static bool shown() { return bool(hooks.editFaces) && (!hooks.shownTest || hooks.shownTest()); }
};

}  // namespace velto
