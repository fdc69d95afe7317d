/*
 * Fills a fold card with a pie and a nested breakdown of contacts by country, region and city, or
 * with the view of one selected country. What is shown follows from `geography_`, `selected_` and
 * the three sets of open keys. A tap changes one of these and calls `redraw`, which drops the
 * whole content widget and builds another from that state. A card that starts closed gets its
 * content through the event filter, when its body is first shown. New contacts must replace
 * `contacts_` first, then the geography, then the subtitle and content, since each is worked out
 * from the one before.
 */
#include "device_contacts/src/ui/contacts_by_area_code.h"

#include "device/src/contacts_cache.h"
#include "device/src/shown_contact_name.h"
#include "device_contacts/src/ui/contact_avatar.h"
#include "device_contacts/src/ui/contact_row_tile.h"
#include "device_contacts/src/ui/geo_pie_chart.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/show_or_hide.h"
#include "ui/src/controls/plain_parts.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/controls/velto_panel.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr double kPieSide = 168;
// Kept in front of a tile's name even when it has no arrow, so names at one depth line up. An 18
// wide arrow in a slot of 22 sits 2 in from the left.
constexpr int kArrowSlot = 22;
constexpr int kArrow = 18;
constexpr int kPercentColumn = 46;
constexpr int kAvatarRadius = 11;
// A control character that place names are not expected to hold, so joined parts stay distinct:
// "A" with "BC" and "AB" with "C" give different keys.
const QChar kKeySeparator(0x0001);
// Compared with region names in `countWords`, so that this region is left out of the count.
const QString kUnknown = QStringLiteral("Unknown");

// The country is part of the key, so regions of the same name in two countries open and close
// separately.
QString regionKey(const QString& country, const QString& region) { return country + kKeySeparator + region; }

}  // namespace

// No countries at all takes the first branch too and reads "0 Countries". One country is described
// by its regions instead: United States with Ohio, Texas and Unknown reads "2 States".
QString ContactsByAreaCode::countWords(const ContactGeography& geography) {
    if (geography.countries.size() != 1)
        return QString::number(geography.countries.size()) + QStringLiteral(" Countries");
    const CountryTally& country = geography.countries.first();
    int known = 0;
    // The comparison adds 1 for a named region and 0 for the unknown one.
    for (const RegionTally& region : country.regions) known += region.name != kUnknown;
    // Zero takes the plural, as in "0 Regions".
    const bool one = known == 1;
    QString noun = one ? QStringLiteral("Region") : QStringLiteral("Regions");
    if (country.name == QStringLiteral("United States")) noun = one ? QStringLiteral("State") : QStringLiteral("States");
    if (country.name == QStringLiteral("Canada")) noun = one ? QStringLiteral("Province") : QStringLiteral("Provinces");
    return QString::number(known) + QStringLiteral(" ") + noun;
}

ContactsByAreaCode::ContactsByAreaCode(QList<ContactEntry> contacts, QString foldKey,
                                       std::function<void(const ContactEntry&)> open, QWidget* parent,
                                       ContactsCache* cache)
    : QWidget(parent), contacts_(std::move(contacts)), cache_(cache),
      geography_(geographyOfContacts()), open_(std::move(open)) {
    // The initialisers above run in the order the header declares the members.
    // `geographyOfContacts` reads `contacts_` and `cache_`, so both must stay declared before
    // `geography_`.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body_ = new QVBoxLayout(body);
    body_->setContentsMargins(0, 0, 0, 0);
    card_ = new VeltoFoldCard(VeltoFolds::instance(), std::move(foldKey),
                              {.icon = QStringLiteral("public"),
                               .title = QStringLiteral("Contacts by area code"),
                               .subtitle = countWords(geography_),
                               .body = body},
                              std::nullopt, false, this);
    layout->addWidget(card_);
    // A closed card's chart and breakdown are made when it first opens.
    if (card_->isOpen()) redraw();
    else body->installEventFilter(this);
}

// Builds the content at the body's first Show event. The event is passed on to the base class, so
// the body is still shown as usual.
bool ContactsByAreaCode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == body_->parentWidget() && !content_) {
        redraw();
        // `redraw` builds nothing while the card reports itself closed. The filter then stays, and
        // the next Show tries again.
        if (content_) watched->removeEventFilter(this);
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the members rather than taking arguments, so `contacts_` has to be up to date before the
// call.
ContactGeography ContactsByAreaCode::geographyOfContacts() const {
    return cache_ ? cache_->geographyOf(contacts_) : ContactGeography::of(contacts_);
}

// A different list keeps `selected_` and the open keys. If the selected country is not in it,
// `redraw` falls back to all countries, and the selection takes effect again once a later list has
// that country.
void ContactsByAreaCode::setContacts(const QList<ContactEntry>& contacts) {
    if (contacts == contacts_) return;
    contacts_ = contacts;
    geography_ = geographyOfContacts();
    card_->panel()->setSubtitle(countWords(geography_));
    redraw();
}

// Takes a country's name as the geography spells it, or nothing to return to all countries.
void ContactsByAreaCode::select(std::optional<QString> country) {
    selected_ = std::move(country);
    redraw();
}

// Rebuilds everything below the card's title. It is cheap to reason about because no tile is
// updated in place: open and selected state lives in the members and is read again here.
void ContactsByAreaCode::redraw() {
    // Before the first build a closed card stays empty. Once there is content, it is replaced even
    // while the card is closed, so reopening does not show old contacts.
    if (!content_ && !card_->isOpen()) return;
    if (content_) {
        // Hidden at once, because the deferred deletion would otherwise leave old and new content
        // visible together. The deletion must be deferred: `redraw` is often called from a tap on
        // a widget inside this very content.
        content_->hide();
        content_->deleteLater();
    }
    QWidget* holder = body_->parentWidget();
    if (geography_.total <= 1) {
        content_ = mutedNote(QStringLiteral("Not enough contacts to chart yet."), holder);
    } else {
        // Points into `geography_`, so it holds just for this call. The views copy the names they
        // need into their callbacks.
        const CountryTally* shown = nullptr;
        for (const CountryTally& country : geography_.countries)
            if (selected_ && country.name == *selected_) shown = &country;
        content_ = shown ? countryView(*shown, holder) : allCountries(holder);
    }
    body_->addWidget(content_);
    showOrHide(content_, true);
}

QWidget* ContactsByAreaCode::allCountries(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* view = new QWidget(parent);
    QVBoxLayout* rows = flushColumn(view, theme.metrics.spacing.s);
    // The label the chart hands back is looked up by exact name in `redraw`. One that matches no
    // country leaves this view in place.
    rows->addWidget(new GeoPieChart(geography_.pie(), geography_.total, kPieSide,
                                    [this](const QString& label) { select(label); }, view));
    rows->addWidget(outlineDivider(view));
    auto* breakdown = new QVBoxLayout;
    breakdown->setSpacing(0);
    rows->addLayout(breakdown);
    // The whole that percentages are taken of. Here that is all contacts, for regions and cities
    // too: 3 contacts out of 12 count as 3 of 12, even if their country has 6. The floor of 1
    // keeps the base from being zero.
    const int base = std::max(geography_.total, 1);
    for (const CountryTally& country : geography_.countries) {
        // A country without regions gets no key, hence no arrow and no tap.
        const bool canOpen = !country.regions.isEmpty();
        addTile(breakdown, country.name, country.count, base, 0, true,
                canOpen ? std::optional<QString>(country.name) : std::nullopt, &openCountries_);
        if (!openCountries_.contains(country.name)) continue;
        for (const RegionTally& region : country.regions) addRegion(breakdown, country.name, region, 1, base);
    }
    return view;
}

// The same breakdown one level shallower, with shares taken of this country: the 3 contacts that
// were 3 of 12 among all countries are 3 of 6 here.
QWidget* ContactsByAreaCode::countryView(const CountryTally& country, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* view = new QWidget(parent);
    QVBoxLayout* rows = flushColumn(view, theme.metrics.spacing.s);
    auto* back = new QPushButton(QStringLiteral("All countries"), view);
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setIcon(VeltoIcons::pixmap(QStringLiteral("arrow_back"), kArrow, theme.scheme.primary));
    back->setAccessibleName(QStringLiteral("All countries"));
    theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(back);
    connect(back, &QPushButton::clicked, this, [this] { select(std::nullopt); });
    rows->addWidget(back, 0, Qt::AlignLeft);
    auto* heading = new QLabel(country.name + QStringLiteral(" · ") + QString::number(country.count) +
                                   (country.count == 1 ? QStringLiteral(" contact") : QStringLiteral(" contacts")),
                               view);
    // Without this, QLabel would guess the format and could read a name as rich text.
    heading->setTextFormat(Qt::PlainText);
    theme.text.bodySmall.withWeight(700).withColour(theme.scheme.onSurface).applyTo(heading);
    rows->addWidget(heading);
    // One region would be a full circle that tells nothing, so a pie needs two. A single region is
    // still listed below the divider.
    if (country.regions.size() >= 2) {
        QList<PieSlice> regions;
        for (const RegionTally& region : country.regions) regions.append({region.count, region.name});
        // No callback is given, as there is no narrower view to select from a region's slice.
        rows->addWidget(new GeoPieChart(regions, country.count, kPieSide, {}, view));
    } else {
        rows->addWidget(mutedNote(QStringLiteral("No state or province breakdown for this country."), view));
    }
    rows->addWidget(outlineDivider(view));
    auto* breakdown = new QVBoxLayout;
    breakdown->setSpacing(0);
    rows->addLayout(breakdown);
    const int base = std::max(country.count, 1);
    for (const RegionTally& region : country.regions) addRegion(breakdown, country.name, region, 0, base);
    return view;
}

// Adds the region's tile and, when it is open, what lies under it. With the region at depth 1, its
// cities are at 2 and their contacts at 3; without cities the contacts move up to 2.
void ContactsByAreaCode::addRegion(QVBoxLayout* rows, const QString& country, const RegionTally& region, int depth,
                                   int base) {
    const QString key = regionKey(country, region.name);
    const bool canOpen = !region.cities.isEmpty() || !region.places.empty();
    addTile(rows, region.name, region.count, base, depth, false, canOpen ? std::optional<QString>(key) : std::nullopt,
            &openRegions_);
    if (!openRegions_.contains(key)) return;
    if (region.cities.isEmpty()) {
        addContacts(rows, geography_.contactsOf(region), depth + 1);
        return;
    }
    for (const CityTally& city : region.cities) {
        // Country, region and city joined, so towns of one name in two regions do not open
        // together.
        const QString cityKey = key + kKeySeparator + city.name;
        addTile(rows, city.name, city.count, base, depth + 1, false,
                city.places.empty() ? std::nullopt : std::optional<QString>(cityKey), &openCities_);
        if (openCities_.contains(cityKey)) addContacts(rows, geography_.contactsOf(city), depth + 2);
    }
}

// `openKeys` must point at one of this object's own sets, because the tap uses it long after this
// call returns. Without a key the tile is a plain line with an empty tap.
void ContactsByAreaCode::addTile(QVBoxLayout* rows, const QString& name, int count, int base, int depth,
                                 bool emphasised, std::optional<QString> key, QSet<QString>* openKeys) {
    const Theme& theme = Theme::of(this);
    QWidget* parent = rows->parentWidget();
    std::function<void()> toggle;
    if (key)
        toggle = [this, key = *key, openKeys] {
            // `remove` tells whether the key was there, so this one line closes an open tile or
            // opens a closed one. Keys of tiles nested inside are left alone, and those come back
            // open when the outer tile is opened again.
            if (!openKeys->remove(key)) openKeys->insert(key);
            redraw();
        };
    auto* tile = new TapBand(toggle, parent);
    const bool isOpen = key && openKeys->contains(*key);
    if (key) {
        KitAccessible::markButton(tile, true, KitAccessible::Inside::shown);
        tile->setAccessibleName(name);
        // The arrow is purely visual, so the state is also put into words for a screen reader.
        tile->setAccessibleDescription(isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    }
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(theme.metrics.spacing.m * depth, theme.metrics.spacing.s, 0, theme.metrics.spacing.s);
    line->setSpacing(theme.metrics.spacing.s);
    auto* slot = new QWidget(tile);
    slot->setFixedWidth(kArrowSlot);
    if (key) {
        auto* arrow = new VeltoIcon(isOpen ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                                    kArrow, theme.mutedText(), slot);
        arrow->move((kArrowSlot - kArrow) / 2, 0);
    }
    line->addWidget(slot);
    auto* label = new ElidedText(name, 1, tile);
    const TextStyle style = emphasised ? theme.text.bodyLarge.withWeight(600) : theme.text.bodyMedium;
    label->setFont(style.fontFor(tile));
    label->setColour(theme.scheme.onSurface);
    line->addWidget(label, 1);
    auto* number = new QLabel(QString::number(count), tile);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(number);
    line->addWidget(number);
    auto* percent = new QLabel(geoPercent(count, base), tile);
    // A fixed width keeps the percentages, and the counts to their left, in straight columns from
    // tile to tile.
    percent->setFixedWidth(kPercentColumn);
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(percent);
    line->addWidget(percent);
    rows->addWidget(tile);
}

// Lists contacts as the innermost rows. The avatar is given the stored name, even where the row
// reads "(no name)" because that name is blank.
void ContactsByAreaCode::addContacts(QVBoxLayout* rows, const QList<ContactEntry>& contacts, int depth) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    QWidget* parent = rows->parentWidget();
    for (const ContactEntry& contact : contacts) {
        const QString shown = contact.name.trimmed().isEmpty() ? QStringLiteral("(no name)") : shownContactName(contact);
        // A contact row's pieces, smaller: indented under the names of the tiles above.
        ContactRowLook look;
        // The arrow slot is added because contact rows have none of their own. With an `m` spacing
        // of 16, depth 2 gives 2 * 16 + 22 = 54.
        look.indent = theme.metrics.spacing.m * depth + kArrowSlot;
        look.afterAvatar = theme.metrics.spacing.s;
        look.padding = theme.metrics.spacing.xs;
        look.nameStyle = theme.text.bodyMedium;
        // The tap holds its own copy of the contact, so it does not depend on the list or the
        // geography staying as they are.
        auto* row = new ContactRowTile(
            {.avatar = contactAvatar(contact.name, std::nullopt, s.surfaceContainerHighest.value_or(s.surface), theme.mutedText(),
                                     kAvatarRadius),
             .name = shown,
             .onTap = [this, contact] { if (open_) open_(contact); },
             .look = look,
             .asButton = true},
            parent);
        rows->addWidget(row);
    }
}

}  // namespace velto
