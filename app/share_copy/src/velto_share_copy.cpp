#include "share_copy/src/velto_share_copy.h"

namespace velto {

QCoro::Task<std::optional<ClipboardPicture>> VeltoShareCopy::clipboardImage() { co_return std::nullopt; }

}  // namespace velto
