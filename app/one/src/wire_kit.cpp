// The UI kit's slots: text fields paste a picture from the clipboard, app bars offer the hints
// tour, and text questions colour the emojis typed into them.
#include "one/src/service_wiring.h"
#include "share_copy/src/velto_share_copy.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/overlays/velto_hints.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/text/paste_into.h"

namespace velto {

SubsystemWiring kitWiring() {
    using wiring::set;
    return {QStringLiteral("UI kit"),
            {
                set(VELTO_SLOT(TextPaste::hooks.pastePicture), &VeltoShareCopy::clipboardImage),
                set(VELTO_SLOT(VeltoAppBar::hooks.showHints),
                    [](QWidget* page) { startTask(QStringLiteral("hints tour"), VeltoHints::show(page)); }),
                set(VELTO_SLOT(VeltoTextDialog::hooks.emojiFormatter), emojiFormatter()),
            }};
}

}  // namespace velto
