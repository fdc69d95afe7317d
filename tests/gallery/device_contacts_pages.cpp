// The palette views of the device contacts screens: for each built-in palette the strip at the
// two sizes the composer and the palette list use, and the swatches; and the picture of a
// palette post, drawn for the bright palette. Then the contacts list (loaded, searching, empty
// and failed), the contact page (full details, a bare contact, a coloured one) and the
// phone-number menu of a found and an unknown number; the contacts-by-area-code card closed, on
// all countries, on one country and opened down to contacts, and its chart wide and narrow.
#include "device/src/contacts_cache.h"
#include "device/src/raw_contact.h"
#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/contact_palette_picture.h"
#include "device_contacts/src/contact_palettes.h"
#include "device_contacts/src/ui/contact_avatar.h"
#include "device_contacts/src/ui/contact_colour_picker.h"
#include "device_contacts/src/ui/contact_colour_sheet.h"
#include "device_contacts/src/ui/contact_palette_editor.h"
#include "device_contacts/src/ui/contact_palette_list.h"
#include "device_contacts/src/ui/contact_palette_views.h"
#include "device_contacts/src/ui/contact_row_tile.h"
#include "device_contacts/src/ui/contacts_by_area_code.h"
#include "device_contacts/src/ui/device_contact_page.h"
#include "device_contacts/src/ui/device_contacts_list.h"
#include "device_contacts/src/ui/geo_pie_chart.h"
#include "device_contacts/src/ui/phone_number_menu.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/page_frame.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

QWidget* paletteViews(QWidget* host, const ContactPalette& palette) {
    auto* page = new PageFrame(palette.name, host);
    page->bodyLayout()->setSpacing(Theme::of(host).metrics.spacing.l);
    page->bodyLayout()->addWidget(new ContactPaletteStrip(palette, 20, page->body()));
    page->bodyLayout()->addWidget(new ContactPaletteStrip(palette, 16, page->body()));
    page->bodyLayout()->addWidget(new ContactPaletteSwatches(palette, page->body()));
    // The stretch takes up the spare height, so the strips and swatches stay together at the top.
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* palettePicture(QWidget* host) {
    auto* page = new PageFrame("Palette post picture", host);
    auto* picture = new QLabel(page->body());
    // The picture is drawn at its own size first and then brought to a width of 320, with the
    // height following in proportion.
    picture->setPixmap(QPixmap::fromImage(drawContactPalette(ContactPalette::bright()))
                           .scaledToWidth(320, Qt::SmoothTransformation));
    page->bodyLayout()->addWidget(picture);
    page->bodyLayout()->addStretch();
    return page;
}

// The colour picker on the bright palette's red, on its fill or, once chosen, on its outline.
void openColourPicker(QWidget* page, bool outline) {
    gallery::opening(showContactColourPicker(page, ContactPalette::bright().colours[1].colour, "Change colour"));
    if (!outline) return;
    // The picker is looked for through the application's top-level widgets, because it opens in a
    // window of its own and not inside page. This works only after the call above has opened it;
    // where no picker is found, nothing is clicked.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* picker = top->findChild<ContactColourPicker*>()) picker->outlineChoice()->click();
}

// An own palette of the member's, so the list shows a delete button and the editor "Save".
ContactPalette ownGarden() {
    // The palettes are one shared instance, and several pages ask for this palette in the same
    // run. Looking for it by name first means that it is added once and later calls get the stored
    // one; without the lookup each call would keep another Garden.
    const QString name = QStringLiteral("Garden");
    for (const ContactPalette& own : ContactPalettes::instance().own())
        if (own.name == name) return own;
    ContactPalette garden;
    garden.name = name;
    // The result of parse is dereferenced without a check, so each text here has to be one that
    // parse accepts: two hex colours with a colon between them.
    garden.colours = {{QStringLiteral("Sand"), *ContactColour::parse("F2D49B:8A6A2A")},
                      {QStringLiteral("Moss"), *ContactColour::parse("A5D6A7:2E7D32")},
                      {QStringLiteral("Sky"), *ContactColour::parse("90CAF9:1565C0")}};
    // The palette that keep() hands back is returned, not the local one, so callers work with the
    // palette as it was stored.
    return waitForTask(ContactPalettes::instance().keep(garden));
}

ContactPalette fullPalette() {
    // The copy drops the id and the built-in mark, so the editor treats it as a new palette and
    // not as the bright one.
    ContactPalette full = ContactPalette::bright().copyWith({.id = QString(), .builtIn = false});
    // First cut to the limit, in case there are more colours than allowed, then filled up to
    // exactly maxColours by repeating the first five. From a size of 8, the next colours are those
    // at 8 % 5 = 3, then 9 % 5 = 4, then 10 % 5 = 0. The palette needs at least five colours for
    // these indexes to exist.
    full.colours = full.colours.mid(0, ContactPalette::maxColours);
    while (full.colours.size() < ContactPalette::maxColours) full.colours.append(full.colours.at(full.colours.size() % 5));
    return full;
}

QWidget* paletteEditorOn(QWidget* host, const ContactPalette& palette) {
    return new ContactPaletteEditor(palette, ContactPalettes::instance(), host);
}

// Three contacts of the sheets and rows: one automatic, one with a colour of the bright palette
// and one with a colour chosen elsewhere.
const QStringList sheetNumbers{QStringLiteral("+15550100200")};

// Writes into the shared ContactColours, so the choices outlast the page that made them. Each page
// that shows contacts calls this before it builds its widgets, and so does not depend on which
// pages came earlier. The id g-plain is given no choice here, which is what leaves it automatic.
void chooseSampleColours() {
    ContactColours& colours = ContactColours::instance();
    // Index 4 is the fifth colour of the bright palette, so the sheet can find this choice among
    // the colours it offers while that palette is in use.
    waitForTask(colours.choose(ContactPalette::bright().colours[4].colour, QString("g-chosen"), "Robin Ashby", {}));
    waitForTask(colours.choose(*ContactColour::parse("B39DDB:4527A0"), QString("g-theirs"), "Sam Okafor", {}));
}

// Both preparations come before the sheet is opened. The palette in use is shared and may have
// been changed by another page, so it is set back to the bright one; the colour of g-chosen
// belongs to that palette, and the colour of g-theirs was parsed from a text of its own.
void openColourSheet(QWidget* page, const QString& id, const QString& name) {
    chooseSampleColours();
    waitForTask(ContactPalettes::instance().use(ContactPalette::bright().id));
    gallery::opening(showContactColourSheet(page, id, name, sheetNumbers));
}

QWidget* contactRows(QWidget* host) {
    chooseSampleColours();
    auto* page = new PageFrame("Contacts", host);
    const Theme& theme = Theme::of(host);
    const Brightness brightness = theme.isDark() ? Brightness::dark : Brightness::light;
    struct Row {
        QString id;
        QString name;
        QString subtitle;
    };
    const QList<Row> rows = {{"g-chosen", "Robin Ashby", "+1 555-010-0200"},
                             {"g-theirs", "Sam Okafor", "Mobile"},
                             {"g-plain", "Alexandra Montgomery-Whitfield of the Long Name", ""},
                             {"g-bare", "+1 555-010-0300", "Not saved"}};
    for (const Row& row : rows) {
        // A contact may have no colour. Then ink and tint are both empty, and the tile gets no
        // colour for its name or its avatar. With a colour, the ink goes to the name and the
        // avatar, and the tint to the avatar alone, each in the shade for the theme's brightness.
        const std::optional<ContactColour> colour = ContactColours::instance().of(row.id, row.name, {});
        const std::optional<QColor> ink = colour ? std::optional<QColor>(colour->ink(brightness)) : std::nullopt;
        const std::optional<QColor> tint = colour ? std::optional<QColor>(colour->tint(brightness)) : std::nullopt;
        auto* trailing = new QLabel(QStringLiteral("›"));
        // An empty subtitle is passed as no value, so the tile of g-plain is made without one and
        // not with a blank text. The tap handler does nothing, but it is still set, so the row is
        // built as one that can be tapped.
        page->bodyLayout()->addWidget(new ContactRowTile({.avatar = contactAvatar(row.name, std::nullopt, tint, ink),
                                                          .name = row.name,
                                                          .nameColour = ink,
                                                          .subtitle = row.subtitle.isEmpty() ? std::nullopt
                                                                                             : std::optional(row.subtitle),
                                                          .trailing = trailing,
                                                          .onTap = [] {}},
                                                         page->body()));
    }
    page->bodyLayout()->addStretch();
    return page;
}

// The contacts of the list, the page and the menu, with the colours of the rows above.
ContactInfo fullDetails() {
    ContactInfo info;
    info.jobTitle = "Flight instructor";
    info.company = "Northern Air";
    // These are the same two numbers, written the same way, that galleryCache() gives to g-chosen,
    // so the details and the contact's own list agree. The phone menu of the found number is
    // opened with the first of them.
    info.phones = {{"(555) 010-0200", "Mobile"}, {"+1 555 010 0201", "Work"}};
    info.emails = {{"robin.ashby@example.org", "Home"}};
    // The second address has only a town and a country and no label, to show how the page copes
    // with the parts left out.
    info.addresses = {{"12 Harbour Road", "Halifax", "NS", "B3H 1A1", "Canada", "Home"},
                      {"", "Springfield", "", "", "USA", std::nullopt}};
    info.places = {{"robin@example.org", "com.google"}};
    return info;
}

ContactsCache& galleryCache() {
    // Built once, by a lambda called on the spot, and not deleted, so the pointer set in the hook
    // below stays valid for the whole run.
    static ContactsCache* cache = [] {
        auto* made = new ContactsCache();
        const auto raw = [](QString id, QString name, QStringList numbers, std::optional<ContactInfo> info = {}) {
            return RawContact{std::move(id), std::move(name), std::move(numbers), std::nullopt, std::move(info), 0};
        };
        // The set covers the cases the list has to handle: a contact with two numbers and full
        // details, plain ones with a single number, a very long name, a number from another
        // country, and a contact without a name.
        made->useContacts({raw("g-chosen", "Robin Ashby", {"(555) 010-0200", "+1 555 010 0201"}, fullDetails()),
                           raw("g-theirs", "Sam Okafor", {"+1 555 010 0300"}),
                           raw("g-plain", "Alexandra Montgomery-Whitfield of the Long Name", {"+44 20 7946 0018"}),
                           raw("g-ann", "Ann Lee", {"+1 555 123 0001"}),
                           raw("g-number", "", {"+1 555 010 0400"})});
        return made;
    }();
    // Set on each call and not just when the cache is made, so that code which asks for the shared
    // cache gets this one even if the hook was changed in between.
    ContactsCache::hooks.shared = cache;
    return *cache;
}

ContactEntry galleryContact(const QString& id) {
    const QList<ContactEntry> contacts = waitForTask(galleryCache().contacts());
    for (const ContactEntry& contact : contacts)
        if (contact.id == id) return contact;
    // An id that is not in the cache gives the first contact, so a mistyped id shows a different
    // person and not an error. The list has to hold at least one contact, which the five above
    // ensure.
    return contacts.first();
}

// Used for the loaded, searching, empty and failed lists, which differ only in the cache and the
// query. The empty one searches for "zed" with a space on each side, and no name in galleryCache()
// contains it with or without the spaces.
QWidget* contactsList(QWidget* host, ContactsCache* cache, const QString& query) {
    chooseSampleColours();
    auto* search = new TextController(query);
    auto* page = new PageFrame("Contacts", host);
    // Here the list itself is to fill the page, so the page is told to use the full height and the
    // list is added with a stretch factor of 1, with no empty stretch after it.
    page->setFillsHeight(true);
    auto* list = new DeviceContactsList({.cache = cache, .search = search, .sectionTitle = "Phone contacts",
                                         .foldKeyPrefix = QStringLiteral("gallery.contacts")},
                                        page->body());
    // The list needs the controller when it is constructed, so the controller is made first
    // without a parent. Handing it to the list afterwards makes it go when the list goes.
    search->setParent(list);
    page->bodyLayout()->addWidget(list, 1);
    return page;
}

// Waits until the list has stopped loading, so the page is not shown half loaded. The failed list
// must end its loading too for the wait to finish. The found pointer is used without a check, so
// this step fits only pages built by contactsList().
void settleList(QWidget* page) {
    auto* list = page->findChild<DeviceContactsList*>();
    gallery::spinUntil([list] { return !list->isLoading(); });
}

QWidget* contactPage(QWidget* host, const ContactEntry& contact) {
    // The colours are chosen before the page is made, so that it finds them when it is built.
    chooseSampleColours();
    return new DeviceContactPage(contact, host);
}

ContactEntry bareContact() {
    // The id is not in galleryCache() and no colour is chosen for it, so the page has only a name
    // and a number to show.
    return ContactEntry{"g-bare", "Jo", {"+15550100500"}, std::nullopt, std::nullopt};
}

// Contacts in four countries, most in the United States.
QList<ContactEntry> spreadContacts() {
    const auto person = [](QString id, QString name, QString number) {
        return ContactEntry{std::move(id), std::move(name), {std::move(number)}, std::nullopt, std::nullopt};
    };
    // By country code and area code these are five contacts in the United States, two in Canada,
    // one in the United Kingdom and one in Mexico. The area codes 212 and 347 are both New York
    // City, so a, b and c meet there, and c has no name. The tests below press names that follow
    // from these counts: 5 of 9 is 55.6, shown as "56%". Adding or removing a contact changes
    // those names.
    return {person("a", "Gus Hart", "+12125550000"), person("b", "Al Brook", "+13475550000"),
            person("c", "", "+12125550001"),         person("d", "Ida Penn", "+12155550000"),
            person("e", "Ava Cole", "+13105550000"), person("f", "Cy Lake", "+14165550000"),
            person("g", "Di Moss", "+16045550000"),  person("h", "Una Kerr", "+442079460958"),
            person("i", "Marta Ruiz", "+525555550000")};
}

// The card on a page, open unless said otherwise; `then` picks a country or opens tiles.
QWidget* areaCodeCard(QWidget* host, bool open) {
    // The fold state is kept under this key in the shared VeltoFolds, so it has to be set before
    // the card is built with the same key. Both values are written, not just the open one, because
    // otherwise the closed page would take over the state left by an earlier page.
    VeltoFolds::instance().set("gallery.by_area_code", open);
    auto* page = new PageFrame("Contacts by area code", host);
    page->bodyLayout()->addWidget(new ContactsByAreaCode(spreadContacts(), "gallery.by_area_code", {}, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// Clicks the first visible TapBand whose accessible name is exactly name. If none fits, nothing is
// pressed and nothing is reported, so a changed label shows up only in the picture of the page.
void pressNamed(QWidget* page, const QString& name) {
    for (QWidget* widget : page->findChildren<QWidget*>())
        if (dynamic_cast<TapBand*>(widget) && widget->accessibleName() == name && widget->isVisible()) {
            const QPointF middle = QRectF(widget->rect()).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // A release event lists the buttons still held down, so the left button is in that
                // set for the press and missing from it for the release.
                QMouseEvent click(type, middle, widget->mapToGlobal(middle), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                // The event is handled before sendEvent returns and stays owned by the caller, so
                // it can live on the stack.
                QCoreApplication::sendEvent(widget, &click);
            }
            // One press is enough, and the list of widgets was taken before it, so the loop does
            // not go on through widgets that the press may have replaced.
            return;
        }
}

QWidget* pieOnly(QWidget* host) {
    auto* page = new PageFrame("Chart", host);
    ContactGeography geography = ContactGeography::of(spreadContacts());
    // The chart stands here without its card, so the callback it needs does nothing.
    page->bodyLayout()->addWidget(new GeoPieChart(geography.pie(), geography.total, 168, [](const QString&) {}, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

}  // namespace

// Registered before main runs, so the table holds only functions that build a page, and no widget
// is made until the application exists. An entry is a name, a builder, a height and, where needed,
// a step that works on the finished page, such as opening a sheet or pressing a tile.
[[maybe_unused]] const bool deviceContactsPages = gallery::addPages("device-contacts", {
    {"palette-bright", [](QWidget* host) { return paletteViews(host, ContactPalette::bright()); }, gallery::windowHeight},
    {"palette-pastel", [](QWidget* host) { return paletteViews(host, ContactPalette::pastel()); }, gallery::windowHeight},
    {"palette-bold-dark", [](QWidget* host) { return paletteViews(host, ContactPalette::boldDark()); }, gallery::windowHeight},
    {"palette-ocean", [](QWidget* host) { return paletteViews(host, ContactPalette::ocean()); }, gallery::windowHeight},
    {"palette-post-picture", palettePicture, gallery::windowHeight},
    {"colour-picker-fill", [](QWidget* host) { return paletteViews(host, ContactPalette::bright()); }, gallery::windowHeight,
     [](QWidget* page) { openColourPicker(page, false); }},
    {"colour-picker-outline", [](QWidget* host) { return paletteViews(host, ContactPalette::bright()); },
     gallery::windowHeight, [](QWidget* page) { openColourPicker(page, true); }},
    {"palette-list", [](QWidget* host) { ownGarden(); return paletteViews(host, ContactPalette::bright()); },
     gallery::windowHeight, [](QWidget* page) { gallery::opening(showContactPalettes(page, false)); }},
    {"palette-list-pick", [](QWidget* host) { ownGarden(); return paletteViews(host, ContactPalette::bright()); },
     gallery::windowHeight, [](QWidget* page) { gallery::opening(showContactPalettes(page, true)); }},
    {"palette-delete-question", [](QWidget* host) { return paletteViews(host, ContactPalette::bright()); },
     gallery::windowHeight,
     [](QWidget* page) {
         // ownGarden() supplies the name and makes the palette if no earlier page did. The answer
         // is not used here, so "Delete" in this question removes nothing by itself.
         gallery::opening(veltoConfirm(page, "Delete " + ownGarden().name + "?",
                                       {.words = "Its colours go from this phone.", .cancelLabel = "Keep",
                                        .confirmLabel = "Delete", .destructive = true}));
     }},
    {"colour-sheet-automatic", [](QWidget* host) { return paletteViews(host, ContactPalette::bright()); },
     gallery::windowHeight, [](QWidget* page) { openColourSheet(page, "g-plain", "Alexandra Montgomery-Whitfield"); }},
    {"colour-sheet-chosen", [](QWidget* host) { return paletteViews(host, ContactPalette::bright()); },
     gallery::windowHeight, [](QWidget* page) { openColourSheet(page, "g-chosen", "Robin Ashby"); }},
    {"colour-sheet-theirs", [](QWidget* host) { return paletteViews(host, ContactPalette::bright()); },
     gallery::windowHeight, [](QWidget* page) { openColourSheet(page, "g-theirs", "Sam Okafor"); }},
    {"contact-rows", contactRows, gallery::windowHeight},
    {"palette-editor-built-in", [](QWidget* host) { return paletteEditorOn(host, ContactPalette::pastel()); }, gallery::windowHeight},
    {"palette-editor-own", [](QWidget* host) { return paletteEditorOn(host, ownGarden()); }, gallery::windowHeight},
    {"palette-editor-full", [](QWidget* host) { return paletteEditorOn(host, fullPalette()); }, gallery::windowHeight},
    {"palette-editor-discard-question", [](QWidget* host) { return paletteEditorOn(host, ownGarden()); }, gallery::windowHeight,
     [](QWidget* page) {
         // The builder returns the editor itself, and findChild looks only below the widget it is
         // called on. So page is tried first, and its children only if it is not an editor.
         auto* editor = qobject_cast<ContactPaletteEditor*>(page) ? qobject_cast<ContactPaletteEditor*>(page) : page->findChild<ContactPaletteEditor*>();
         // The move changes the palette first, so that leave() has something unsaved to ask about.
         // Garden has three colours, so rows 0 and 1 both exist.
         editor->moveRow(0, 1);
         editor->leave();
     }},
    {"contacts-list", [](QWidget* host) { return contactsList(host, &galleryCache(), ""); }, gallery::windowHeight, settleList},
    {"contacts-list-searching", [](QWidget* host) { return contactsList(host, &galleryCache(), "a"); },
     gallery::windowHeight, settleList},
    {"contacts-list-empty", [](QWidget* host) { return contactsList(host, &galleryCache(), " zed "); },
     gallery::windowHeight, settleList},
    {"contacts-list-error", [](QWidget* host) {
         // useContacts() is not called on this cache, so the list has nothing it can load and
         // shows its failure. It is separate from galleryCache(), which keeps its contacts for the
         // other pages, and static, so it outlives the page that points to it.
         static ContactsCache* unpicked = new ContactsCache();
         return contactsList(host, unpicked, "");
     },
     gallery::windowHeight, settleList},
    {"contact-page-full", [](QWidget* host) { return contactPage(host, galleryContact("g-chosen")); }, gallery::windowHeight},
    {"contact-page-bare", [](QWidget* host) { return contactPage(host, bareContact()); }, gallery::windowHeight},
    {"contact-page-coloured", [](QWidget* host) { return contactPage(host, galleryContact("g-theirs")); },
     gallery::windowHeight},
    {"phone-menu-found", [](QWidget* host) { return contactPage(host, galleryContact("g-chosen")); }, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showPhoneNumberMenu(page, "(555) 010-0200")); }},
    {"phone-menu-unknown", [](QWidget* host) { return contactPage(host, bareContact()); }, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showPhoneNumberMenu(page, "+1 555 010 0999")); }},
    {"area-code-closed", [](QWidget* host) { return areaCodeCard(host, false); }, gallery::windowHeight},
    {"area-code-all-countries", [](QWidget* host) { return areaCodeCard(host, true); }, gallery::windowHeight},
    {"area-code-one-country", [](QWidget* host) { return areaCodeCard(host, true); }, gallery::windowHeight,
     [](QWidget* page) { pressNamed(page, "United States, 5, 56%"); }},
    {"area-code-breakdown", [](QWidget* host) { return areaCodeCard(host, true); }, gallery::windowHeight,
     [](QWidget* page) {
         // The tiles open one inside the other, from country to state to city, so the order of the
         // presses is fixed. This name has no count or percentage, which tells the tile apart from
         // the entry "United States, 5, 56%" pressed on the page before.
         pressNamed(page, "United States");
         // pressNamed() passes over widgets that are not visible, so the waiting events are
         // handled first to let the newly opened level appear before its tile is looked for.
         QApplication::processEvents();
         pressNamed(page, "New York");
         QApplication::processEvents();
         pressNamed(page, "New York City");
     }},
    {"area-code-chart", pieOnly, gallery::windowHeight},
});
