#pragma once
// A palette drawn as a picture: its title, then its colours as ringed discs in rows of five,
// each with its name under it. The posts service sends it as the first picture of a palette post.
#include "device_contacts/src/models/contact_palette.h"

#include <QByteArray>
#include <QImage>
#include <qcoro/qcorotask.h>

namespace velto {

// The picture: 1040 wide, 200 high per row of five colours and 150 for the title, on white.
QImage drawContactPalette(const ContactPalette& palette);
// The picture as PNG bytes, drawn off the UI loop.
QCoro::Task<QByteArray> contactPalettePicture(ContactPalette palette);

}  // namespace velto
