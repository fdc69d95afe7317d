#pragma once
// The input formatter of the fields where members write texts that others read (the overlay
// text sheet, the composer, names): what is typed gets emoji presentation at once, and the
// selection and the composing range keep their places around the added selectors.
#include "toolkit/src/text_controller.h"

namespace velto {

// The one shared formatter, made at its first use.
const InputFormatter& emojiFormatter();

// The formatter's rule for one edit: the proposed value with its text coloured and its positions
// moved past the added selectors; the proposed value itself when nothing needs colouring.
TextValue colourEditingValue(const TextValue& proposed);

}  // namespace velto
