#pragma once
// The desktop's own share sheet, which start-up puts in ShareSheet's backend slot. It shows what
// is shared (a row per file, the text's first lines) and offers what this computer can do with
// it: save a copy, open the file in the desktop's default app, copy it to the clipboard, or hand
// it to the mail program (xdg-email, offered only where it is on the path). The choice runs once
// the sheet has closed; one that fails says why on the banner, so the share itself never fails.
#include "media/src/platform_sharing.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class DesktopShareSheet {
public:
    enum class Choice { save, open, copy, email };
    struct Hooks {
        // Asks for the folder that several files are saved into; none when cancelled. Empty: the
        // computer's own folder dialog; tests put theirs here.
        std::function<QCoro::Task<std::optional<QString>>()> folderChooser;
        VELTO_HOOK_FIELDS(folderChooser)
    };
    static inline Hooks hooks;

    static inline const QString title = QStringLiteral("Share");
    static inline const QString fileGone = QStringLiteral("That file is no longer there.");

    // What the sheet offers, in its order: saving and opening need a file, e-mail a mail program.
    static std::vector<Choice> choices(const std::vector<SharedFile>& files);
    static QString label(Choice choice);

    // The backend: shows the sheet and completes once it has closed and the choice has run.
    static QCoro::Task<> open(std::vector<SharedFile> files, QString text);

    // The sheet's body (the gallery draws it too).
    static QWidget* body(const std::vector<SharedFile>& files, const QString& text, QWidget* parent);
};

}  // namespace velto
