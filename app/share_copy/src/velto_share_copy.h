#pragma once
// Reads a picture from the clipboard for the text tools' paste hook. This platform offers no
// clipboard pictures to the app, so the answer is always none.
#include "share_copy/src/clipboard_picture.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace velto {

class VeltoShareCopy {
public:
    static QCoro::Task<std::optional<ClipboardPicture>> clipboardImage();
};

}  // namespace velto
