#pragma once
// Two read-only views of a palette. The strip is a wrapping row of small ringed dots, each with
// its colour's name as tooltip and accessible name (the post composer and the palette list show
// it); the swatches are a wrapping row of the kit's labelled colour swatches.
#include "device_contacts/src/models/contact_palette.h"

#include <QWidget>

namespace velto {

class ContactPaletteStrip : public QWidget {
    Q_OBJECT
public:
    // `size`: a dot's diameter in logical pixels.
    ContactPaletteStrip(ContactPalette palette, int size, QWidget* parent = nullptr);
    const ContactPalette& palette() const { return palette_; }

private:
    ContactPalette palette_;
};

class ContactPaletteSwatches : public QWidget {
    Q_OBJECT
public:
    explicit ContactPaletteSwatches(ContactPalette palette, QWidget* parent = nullptr);
    const ContactPalette& palette() const { return palette_; }

private:
    ContactPalette palette_;
};

}  // namespace velto
