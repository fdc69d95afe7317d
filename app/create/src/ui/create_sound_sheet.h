#pragma once
// The studio's sound sheet: the post's song, picked from the member's files, with where it
// starts, its volume, fades and repeat, and the voice-overs recorded at the play head, each
// with its start and volume. Files are copied into the draft's folder and measured before they
// join the project; every change goes to the change callback at once.
#include "create/src/create_drafts.h"
#include "create/src/create_project.h"
#include "platform/src/file_type_group.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class CreateSound {
public:
    // Records one voice-over and answers its file, or none; empty: no recording here.
    using Recorder = std::function<QCoro::Task<std::optional<QString>>(const QWidget* context)>;
    struct Hooks {
        Recorder recordAudio;
        VELTO_HOOK_FIELDS(recordAudio)
    };
    static inline Hooks hooks;

    // The type group of the song dialog.
    static FileTypeGroup songTypes();
};

// `at` is the studio's play head in seconds, where voice-overs start. Completes when the sheet
// is closed. Files come in through `drafts`.
QCoro::Task<> editCreateSound(const QWidget* context, CreateProject& project, QString folder, std::function<void()> onChanged,
                              double at, CreateDrafts& drafts = CreateDrafts::instance());

}  // namespace velto
