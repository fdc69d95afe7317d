// The UI kit's slots: text fields paste a picture from the clipboard where one is offered.
#include "one/src/service_wiring.h"
#include "share_copy/src/velto_share_copy.h"
#include "ui/src/text/paste_into.h"

namespace velto {

SubsystemWiring kitWiring() {
    using wiring::set;
    return {QStringLiteral("UI kit"),
            {
                set("TextPaste::hooks.pastePicture", TextPaste::hooks.pastePicture,
                    std::function<QCoro::Task<std::optional<ClipboardPicture>>()>(&VeltoShareCopy::clipboardImage)),
            }};
}

}  // namespace velto
