/*
 * Pastes a picture if the caller and the hook allow it and one is found, else the clipboard's text
 * over the selection.
 */
#include "ui/src/text/paste_into.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/text_controller.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text/text_clipboard.h"
#include "words/src/velto_emoji.h"

namespace velto {

QCoro::Task<bool> TextPaste::pasteInto(QWidget* context, TextController* controller,
                                       std::function<void(const ClipboardPicture&)> onImage) {
    StillShown shown(context);
    QPointer<TextController> target(controller);
    if (onImage && hooks.pastePicture) {
        // The copy keeps the function alive across the wait, even if the hook is set anew
        // meanwhile.
        auto lookUp = hooks.pastePicture;
        const std::optional<ClipboardPicture> picture = co_await lookUp();
        if (picture) {
            onImage(*picture);
            co_return true;
        }
        if (!shown) co_return false;
    }
    const std::optional<QString> read = TextClipboard::read();
    if (!shown || !target) co_return false;
    if (!read) {
        NotificationBar::show(context, "Allow clipboard access to paste.");
        co_return false;
    }
    // Colouring comes before the length is taken, so the caret ends up behind the text as
    // inserted.
    const QString text = VeltoEmoji::colour(*read);
    if (text.isEmpty()) {
        NotificationBar::show(context, "Nothing to paste.");
        co_return false;
    }
    const TextValue v = target->value();
    const int start = v.selection.start(), end = v.selection.end();
    // With "abcd", 1 to 3 selected and "XY" pasted, the value becomes "aXYd" with the caret at 1 +
    // 2 = 3.
    target->setValue({v.text.left(start) + text + v.text.mid(end), TextSelection::collapsed(start + int(text.size()))});
    co_return true;
}

}  // namespace velto
