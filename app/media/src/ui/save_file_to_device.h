#pragma once
// Saving a file where the member chooses, through the platform's save dialog.
#include "media/src/media_saving.h"
#include "platform/src/file_type_group.h"
#include "toolkit_core/src/hooks.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class SaveFileDialog {
public:
    // Asks where to save, suggesting `name`; none when the member cancels.
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;
    // Tests replace the dialog here; empty: the platform's dialog over the active window.
    struct Hooks {
        Chooser chooser;
        VELTO_HOOK_FIELDS(chooser)
    };
    static inline Hooks hooks;
    // With `types`, the platform's dialog offers that filter; the chooser slot is given the name only.
    static QCoro::Task<std::optional<QString>> choose(QString suggestedName,
                                                      std::optional<FileTypeGroup> types = std::nullopt);
};

// "Saved.", or none when the member cancelled the dialog. `kind` and `mime` are not passed to
// the dialog. Failures of the dialog, the copy or the write reach the caller.
QCoro::Task<std::optional<QString>> saveFileToDevice(FileToSave file, SaveKind kind, QString mime, QString name);

}  // namespace velto
