#pragma once
// The sheet that lists every palette (the built-ins, then the member's own) with the one in use
// marked: a tap puts a palette in use, or in pick mode gives it back; own palettes can be
// deleted; and new palettes start here, blank or pasted from a palette line. It follows the
// palette store, so what it shows is always what is kept.
#include "device_contacts/src/models/contact_palette.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class ContactPalettes;
class KeyedRowList;

class ContactPaletteList : public QWidget {
    Q_OBJECT
public:
    ContactPaletteList(bool pick, ContactPalettes& palettes, QWidget* parent = nullptr);

private:
    void redraw();
    QWidget* paletteRow(const ContactPalette& palette, bool inUse);
    void tap(const ContactPalette& palette);
    void remove(const ContactPalette& palette);
    void startNew();
    void paste();

    bool pick_;
    ContactPalettes& palettes_;
    KeyedRowList* rows_ = nullptr;
};

// Loads the palettes, then shows the list; in pick mode it completes with the palette tapped,
// otherwise (and when dismissed) with none.
QCoro::Task<std::optional<ContactPalette>> showContactPalettes(const QWidget* context, bool pick = false);
QCoro::Task<std::optional<ContactPalette>> showContactPalettes(const QWidget* context, bool pick,
                                                              ContactPalettes& palettes);

}  // namespace velto

Q_DECLARE_METATYPE(velto::ContactPalette)
