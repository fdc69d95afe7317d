#pragma once
// Paste into a text controller: a picture from the clipboard when the caller takes pictures and
// start-up set the picture hook, else the clipboard's text with emoji presentation, over the
// selection. The trackpad's Paste button and the composer paste through it.
#include "share_copy/src/clipboard_picture.h"
#include "toolkit_core/src/hooks.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QWidget;

namespace velto {

class TextController;

class TextPaste {
public:
    struct Hooks {
        // The clipboard's picture, or none; empty: pictures are not looked for.
        std::function<QCoro::Task<std::optional<ClipboardPicture>>()> pastePicture;
        VELTO_HOOK_FIELDS(pastePicture)
    };
    static inline Hooks hooks;

    // True when something was pasted. Says "Allow clipboard access to paste." or
    // "Nothing to paste." in the banner when nothing could be; says nothing once the context is gone.
    static QCoro::Task<bool> pasteInto(QWidget* context, TextController* controller,
                                       std::function<void(const ClipboardPicture&)> onImage = {});
};

}  // namespace velto
