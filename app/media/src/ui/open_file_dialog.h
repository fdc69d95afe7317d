#pragma once
// Picking a file (or several) to open, through the platform's open dialog with one type group.
#include "platform/src/file_type_group.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class OpenFileDialog {
public:
    // Asks for one file of `types`, with `confirmLabel` on the accept button; none when the
    // member cancels.
    using Chooser = std::function<QCoro::Task<std::optional<QString>>(FileTypeGroup types, QString confirmLabel)>;
    // Asks for one or more files of `types`, in the order the dialog gives them.
    using SeveralChooser =
        std::function<QCoro::Task<std::optional<QStringList>>(FileTypeGroup types, QString confirmLabel)>;
    // Tests replace the dialog here; empty: the platform's dialog over the active window.
    struct Hooks {
        Chooser chooser;
        SeveralChooser severalChooser;
        VELTO_HOOK_FIELDS(chooser, severalChooser)
    };
    static inline Hooks hooks;
    static QCoro::Task<std::optional<QString>> chooseOne(FileTypeGroup types, QString confirmLabel);
    static QCoro::Task<std::optional<QStringList>> chooseSeveral(FileTypeGroup types, QString confirmLabel);
};

}  // namespace velto
