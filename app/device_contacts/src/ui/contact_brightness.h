#pragma once
// Which of a contact colour's two forms a widget draws: the one for the theme in effect there.
#include "device_contacts/src/models/contact_colour.h"
#include "toolkit/src/theme.h"

namespace velto {

inline Brightness brightnessOf(const QWidget* widget) {
    return Theme::of(widget).isDark() ? Brightness::dark : Brightness::light;
}

}  // namespace velto
