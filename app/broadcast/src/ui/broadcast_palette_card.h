#pragma once
// The colour palette a post carries, shown in place of its media, with the two ways to take it:
// keep it among the member's own palettes (in use at once), or copy its palette line to pass on.
#include "device_contacts/src/models/contact_palette.h"

#include <QString>
#include <QWidget>

namespace velto {

class ContactPalettes;

class BroadcastPaletteCard : public QWidget {
    Q_OBJECT
public:
    explicit BroadcastPaletteCard(ContactPalette palette, QWidget* parent = nullptr);
    BroadcastPaletteCard(ContactPalette palette, ContactPalettes& palettes, QWidget* parent = nullptr);

    // "1 colour", "12 colours".
    static QString colourCount(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void use();
    void copy();

    ContactPalette palette_;
    ContactPalettes& palettes_;
};

}  // namespace velto
