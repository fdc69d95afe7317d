#pragma once
// Qt's own tick boxes and radio buttons, drawn in the scheme's colours. Fusion rings them in a
// shade of the window colour and fills them with the field colour, which on a dark scheme
// leaves an unticked box nearly black on black; these are ringed in the text colour and ticked
// in the highlight colour on either scheme, from the palette the theme gives each page.

namespace velto::KitControlsStyle {

// Puts the style in place over the application's current one, once; later calls do nothing.
void install();

}  // namespace velto::KitControlsStyle
