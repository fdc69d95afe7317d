/*
 * Builds the page of one contact: a header with avatar, name and quick actions, then cards for its
 * phones, emails, addresses and accounts, and a row that opens it in the phone's Contacts.
 * `openDeviceContactPage` pushes a route whose builder makes the page, and the page puts one
 * `DeviceContactCard` in a frame. The card keeps its contact unchanged and looks the colour up at
 * each build, so a change of colours rebuilds all its content. Taps start coroutines. Those that
 * wait and then use the card are tied to it, so they belong to the card rather than to the button,
 * which a rebuild deletes.
 */
#include "device_contacts/src/ui/device_contact_page.h"

#include "device/src/contacts_cache.h"
#include "device/src/phone_normalizer.h"
#include "device/src/shown_contact_name.h"
#include "device/src/vcard_contacts_repository.h"
#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/ui/contact_avatar.h"
#include "device_contacts/src/ui/contact_colour_sheet.h"
#include "device_contacts/src/ui/phone_number_menu.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/page_frame.h"
#include "ui/src/url_opener.h"
#include "ui/src/velto_icons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// Used both to make the avatar and to size the ring around it. The ring does not measure the
// avatar, so the two uses must agree.
constexpr int kPageAvatarRadius = 56;
constexpr int kRingGap = 3;
constexpr int kRingWidth = 2;
constexpr int kActionSize = 52;
constexpr int kLineButtonSize = 34;
constexpr int kCardIconSize = 18;
constexpr int kOpenIconSize = 40;
constexpr double kDimmed = 0.45;

const QColor kTextColour = opaqueRgb(0xD81B60);
const QColor kEmailColour = opaqueRgb(0x1565C0);
// For the Colour action while the contact has no colour; otherwise the contact's own fill is used.
const QColor kColourColour = opaqueRgb(0x8E24AA);

const QString kContactPageArea = QStringLiteral("contact page");

// Sets the opacity, from 0 to 1, on a copy. It replaces any alpha the colour already had rather
// than multiplying it.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// Starts a link or an action without waiting for it.
void start(QCoro::Task<bool> task) {
    // The wrapper turns a task with a result into one without, dropping the bool. The task goes in
    // as a parameter, not a capture: a coroutine keeps its parameters in its own frame, while
    // captures would die with this temporary lambda at its first suspension.
    startTask(kContactPageArea, [](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)));
}

// The top of the header card, washed from a colour down to transparent.
class HeaderWash : public QWidget {
public:
    HeaderWash(QColor top, QWidget* parent) : QWidget(parent), top_(top) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Made anew at each paint from the current height, so the wash still ends at the bottom
        // edge after a resize.
        QLinearGradient wash(0, 0, 0, height());
        wash.setColorAt(0, top_);
        // The same colour at alpha 0, so just the opacity changes on the way down.
        wash.setColorAt(1, withAlpha(top_, 0));
        painter.fillRect(rect(), wash);
    }

private:
    QColor top_;
};

// The avatar inside a thin ring a little away from it.
class RingedAvatar : public QWidget {
public:
    RingedAvatar(QWidget* avatar, QColor ring, QWidget* parent) : QWidget(parent), ring_(ring) {
        // Radius, gap and ring on both sides: 2 * (56 + 3 + 2) = 122.
        const int side = 2 * (kPageAvatarRadius + kRingGap + kRingWidth);
        setFixedSize(side, side);
        // The avatar becomes a child and is deleted with the ring.
        avatar->setParent(this);
        // Gap plus ring, 5 from the top left, centres an avatar 112 wide in the 122 box.
        avatar->move(kRingGap + kRingWidth, kRingGap + kRingWidth);
    }
    QColor ring() const { return ring_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ring_, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen is drawn centred on its path, so half its width falls outside. Moving the path in
        // by 1 keeps the whole ring within the widget instead of cut at the edges.
        const double half = kRingWidth / 2.0;
        painter.drawEllipse(QRectF(rect()).adjusted(half, half, -half, -half));
    }

private:
    QColor ring_;
};

// One quick action of the header: its circle over its bold label; without a tap it is dimmed
// and does nothing.
QWidget* quickAction(const QString& label, const QString& icon, const QColor& colour, std::function<void()> tap,
                     QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* cell = new QWidget(parent);
    QVBoxLayout* column = flushColumn(cell, theme.metrics.spacing.xs);
    // Read before `tap` is moved into the circle below; after the move it could no longer be
    // relied on.
    const bool active = bool(tap);
    auto* circle = new VeltoIconCircle(icon, colour, kActionSize, std::move(tap), cell);
    if (!active) {
        KitAccessible::markButton(circle, false);
        circle->setEnabled(false);
    }
    circle->setAccessibleName(label);
    Tooltip::attach(circle, label);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto* text = new QLabel(label, cell);
    text->setAlignment(Qt::AlignHCenter);
    theme.text.labelMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(text);
    column->addWidget(text);
    if (!active) {
        // Set on the cell, so circle and label fade together. The cell takes ownership of the
        // effect.
        auto* fade = new QGraphicsOpacityEffect(cell);
        fade->setOpacity(kDimmed);
        cell->setGraphicsEffect(fade);
    }
    return cell;
}

// A small round button at the end of a detail line. The tooltip is also the name a screen reader
// gives it.
struct LineButton {
    QString icon;
    QString tooltip;
    QColor colour;
    std::function<void()> tap;
};

// One entry of a detail card. Just the text is required; address and account lines leave out the
// tap and the buttons and are then plain, selectable text.
struct DetailLine {
    QString text;
    std::optional<QString> label{};
    std::function<void()> tap{};
    std::vector<LineButton> buttons{};
};

// The texts take all the spare width, which pushes the buttons to the right edge. A row with no
// tap is not marked as a button, so a screen reader does not offer it as one.
QWidget* detailLine(const DetailLine& line, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new TapBand(line.tap, parent);
    if (line.tap) {
        KitAccessible::markButton(row, true, KitAccessible::Inside::shown);
        row->setAccessibleName(line.text);
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    layout->setSpacing(theme.metrics.spacing.s);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    auto* text = new QLabel(line.text, row);
    // The words come from the contact's data, so anything that looks like markup is shown as
    // typed.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(text);
    texts->addWidget(text);
    // The trimmed copy decides whether there is a label to draw; the text drawn is the one stored.
    // A label of blanks adds no empty second line.
    const QString label = line.label.value_or(QString()).trimmed();
    if (!label.isEmpty()) {
        auto* small = new QLabel(*line.label, row);
        small->setTextFormat(Qt::PlainText);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(small);
        texts->addWidget(small);
    }
    layout->addLayout(texts, 1);
    for (const LineButton& button : line.buttons) {
        auto* circle = new VeltoIconCircle(button.icon, button.colour, kLineButtonSize, button.tap, row);
        circle->setAccessibleName(button.tooltip);
        Tooltip::attach(circle, button.tooltip);
        layout->addWidget(circle);
    }
    return row;
}

// A heading and one row for each line. Callers leave the card out when they have no lines, since
// it would otherwise show a heading alone. The ink colours the heading's icon, with the theme's
// primary when the contact has no colour.
QWidget* detailCard(const QString& icon, const QString& title, const std::optional<QColor>& ink,
                    const QList<DetailLine>& lines, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget;
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.xs);
    auto* head = new QHBoxLayout;
    head->setSpacing(theme.metrics.spacing.s);
    head->addWidget(new VeltoIcon(icon, kCardIconSize, ink.value_or(theme.scheme.primary), body));
    auto* name = new QLabel(title, body);
    theme.text.titleSmall.withWeight(700).withColour(theme.scheme.onSurface).applyTo(name);
    head->addWidget(name, 1);
    column->addLayout(head);
    for (const DetailLine& line : lines) column->addWidget(detailLine(line, body));
    const QMargins pad = theme.metrics.padding.card;
    return new VeltoCard(body, pad, QMargins(), parent);
}

}  // namespace

QUrl mailAddress(const QString& address) {
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    // Decoded mode takes the address literally. The text "%41" stays those three characters
    // instead of turning into "A", and a question mark belongs to the address instead of starting
    // a query.
    link.setPath(address, QUrl::DecodedMode);
    return link;
}

// The detailed phones are preferred because they carry labels; the bare numbers serve when there
// are none. Header and phone card both use this list, so the header's Call dials the number on the
// card's first line.
QList<LabeledPhone> contactPagePhones(const ContactEntry& contact) {
    if (contact.info && !contact.info->phones.isEmpty()) return contact.info->phones;
    QList<LabeledPhone> phones;
    for (const QString& number : contact.numbers) phones.append({number, std::nullopt});
    return phones;
}

// Job title first, then company. Blank parts are dropped before joining, so a title with no
// company has no dangling dot. An empty result makes the header leave the line out.
QString contactPageSubtitle(const ContactEntry& contact) {
    if (!contact.info) return {};
    QStringList parts;
    for (const QString& part : {contact.info->jobTitle, contact.info->company})
        if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
    return parts.join(QStringLiteral(" · "));
}

// --- the card ------------------------------------------------------------------------------

DeviceContactCard::DeviceContactCard(ContactEntry contact, QWidget* parent)
    : QWidget(parent), contact_(std::move(contact)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // The signal does not say here whose colour changed, so a change to another contact also
    // rebuilds this card.
    connect(&ContactColours::instance(), &ContactColours::changed, this, &DeviceContactCard::rebuild);
    rebuild();
}

// Replaces all the content. The contact itself does not change, so the colour is what can differ
// from one build to the next.
void DeviceContactCard::rebuild() {
    if (content_) {
        // Hiding comes first because the deletion waits for the event loop, and old and new cards
        // would be seen together until then. Deleting directly could destroy a button whose tap is
        // still running.
        content_->hide();
        content_->deleteLater();
    }
    const Theme& theme = Theme::of(this);
    content_ = new QWidget(this);
    QVBoxLayout* cards = flushColumn(content_, theme.metrics.spacing.m);
    cards->addWidget(headerCard(content_));
    cards->addWidget(detailCards(content_));
    cards->addWidget(openInContactsCard(content_));
    column_->addWidget(content_);
    // A child made while its parent is already visible starts hidden, which is the case at each
    // rebuild after the page is on screen.
    content_->show();
}

// Ink and tint are both present or both absent, depending on whether the contact has a colour.
// Each place that uses them therefore names its own fallback from the theme.
QWidget* DeviceContactCard::headerCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const Brightness brightness = theme.isDark() ? Brightness::dark : Brightness::light;
    const std::optional<ContactColour> colour = ContactColours::instance().of(contact_.id, std::nullopt, contact_.numbers);
    const std::optional<QColor> ink = colour ? std::optional<QColor>(colour->ink(brightness)) : std::nullopt;
    const std::optional<QColor> tint = colour ? std::optional<QColor>(colour->tint(brightness)) : std::nullopt;
    // The two alphas belong to different bases: 0.55 for the contact's tint, 0.5 for the theme's
    // surface.
    const QColor washTop = tint ? withAlpha(*tint, 0.55) : withAlpha(s.surfaceContainerHighest.value_or(s.surface), 0.5);

    auto* wash = new HeaderWash(washTop, nullptr);
    auto* column = new QVBoxLayout(wash);
    // The card's padding is applied here, inside the wash, and the card is made with empty margins
    // below. Padding on the card itself would leave an uncoloured border around the wash.
    column->setContentsMargins(theme.metrics.padding.card.left(), theme.metrics.spacing.xl,
                               theme.metrics.padding.card.right(), theme.metrics.spacing.l);
    column->setSpacing(theme.metrics.spacing.s);
    // The contact's ink, else the theme's light outline, else its plain outline.
    const QColor ring = withAlpha(ink.value_or(s.outlineVariant.value_or(s.outline)), 0.7);
    auto* avatar = new RingedAvatar(contactAvatar(contact_.name, contact_.photo, tint, ink, kPageAvatarRadius), ring, wash);
    avatar->setObjectName(QStringLiteral("contactAvatar"));
    column->addWidget(avatar, 0, Qt::AlignHCenter);

    const QString shownName = shownContactName(contact_);
    auto* name = new QLabel(shownName, wash);
    name->setObjectName(QStringLiteral("contactName"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignHCenter);
    theme.text.headlineSmall.withWeight(700).withColour(ink.value_or(s.onSurface)).applyTo(name);
    column->addWidget(name);
    const QString subtitle = contactPageSubtitle(contact_);
    if (!subtitle.isEmpty()) {
        auto* line = new QLabel(subtitle, wash);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignHCenter);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(line);
        column->addWidget(line);
    }

    column->addLayout(quickActions(theme, colour, shownName, wash));
    return new VeltoCard(wash, QMargins(), QMargins(), parent);
}

// Call and Text the first number, Email the first address, and the contact's colour.
QHBoxLayout* DeviceContactCard::quickActions(const Theme& theme, const std::optional<ContactColour>& colour,
                                             const QString& shownName, QWidget* wash) {
    // Call and Text stay in place without a number, dimmed because their taps are empty. Email is
    // left out altogether when there is no address. The stretch of 1 gives whichever actions are
    // present equal widths.
    const QList<LabeledPhone> phones = contactPagePhones(contact_);
    const std::optional<QString> firstNumber = phones.isEmpty() ? std::nullopt : std::optional(phones.first().number);
    const std::optional<QString> firstEmail = contact_.info && !contact_.info->emails.isEmpty()
                                                  ? std::optional(contact_.info->emails.first().address)
                                                  : std::nullopt;
    auto* actions = new QHBoxLayout;
    actions->setSpacing(theme.metrics.spacing.s);
    actions->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    std::function<void()> call, text, email;
    if (firstNumber) {
        // The number is copied into the tap, as the local list is gone by the time anyone taps.
        call = [this, number = *firstNumber] { start(VeltoDeviceContacts::dial(this, number)); };
        text = [this, number = *firstNumber] { start(VeltoDeviceContacts::textTo(this, number)); };
    }
    actions->addWidget(quickAction(QStringLiteral("Call"), QStringLiteral("call"), FixedRoles::actions.call, call, wash), 1);
    actions->addWidget(quickAction(QStringLiteral("Text"), QStringLiteral("sms"), kTextColour, text, wash), 1);
    if (firstEmail) {
        email = [address = *firstEmail] { UrlOpener::open(mailAddress(address)); };
        actions->addWidget(quickAction(QStringLiteral("Email"), QStringLiteral("email"), kEmailColour, email, wash), 1);
    }
    // Nothing is read back from the sheet. A changed colour reaches the card through the signal
    // connected in the constructor. The card, not the tapped button, owns the task, because that
    // signal deletes the button.
    const auto chooseColour = [this, shownName] {
        startOwnedTask(this, kContactPageArea, [this, shownName]() -> QCoro::Task<> {
            auto choosing = showContactColourSheet(this, contact_.id, shownName, contact_.numbers);
            co_await choosing;
        });
    };
    actions->addWidget(quickAction(QStringLiteral("Colour"), QStringLiteral("palette"),
                                   colour ? colour->fill : kColourColour, chooseColour, wash),
                       1);
    return actions;
}

// The colour is looked up with the same arguments as in the header, so the icons of the cards
// match the name above them. The cards come in a fixed order, and an empty group adds none.
QWidget* DeviceContactCard::detailCards(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const Brightness brightness = theme.isDark() ? Brightness::dark : Brightness::light;
    const std::optional<ContactColour> colour = ContactColours::instance().of(contact_.id, std::nullopt, contact_.numbers);
    const std::optional<QColor> ink = colour ? std::optional<QColor>(colour->ink(brightness)) : std::nullopt;
    auto* holder = new QWidget(parent);
    QVBoxLayout* cards = flushColumn(holder, theme.metrics.spacing.m);

    QList<DetailLine> phoneLines;
    for (const LabeledPhone& phone : contactPagePhones(contact_)) {
        const QString number = phone.number;
        // The formatted number is just for reading; the menu, the call and the text get the number
        // as stored.
        phoneLines.append({displayPhone(number), phone.label,
                           [this, number] {
                               startOwnedTask(this, kContactPageArea, [this, number]() -> QCoro::Task<> {
                                   auto menu = showPhoneNumberMenu(this, number);
                                   co_await menu;
                               });
                           },
                           {{QStringLiteral("call"), QStringLiteral("Call"), FixedRoles::actions.call,
                             [this, number] { start(VeltoDeviceContacts::dial(this, number)); }},
                            {QStringLiteral("sms"), QStringLiteral("Text"), kTextColour,
                             [this, number] { start(VeltoDeviceContacts::textTo(this, number)); }}}});
    }
    if (!phoneLines.isEmpty()) cards->addWidget(detailCard(QStringLiteral("phone"), QStringLiteral("Phone"), ink, phoneLines, holder));
    // Must come after the phone card: a contact without details can still have bare numbers. With
    // neither, the holder is returned empty.
    if (!contact_.info) return holder;

    QList<DetailLine> emailLines;
    for (const LabeledEmail& email : contact_.info->emails) {
        // One function serves both the row and its button, so either tap opens the same mail link.
        const auto open = [address = email.address] { UrlOpener::open(mailAddress(address)); };
        emailLines.append({email.address, email.label, open, {{QStringLiteral("send"), QStringLiteral("Email"), kEmailColour, open}}});
    }
    if (!emailLines.isEmpty()) cards->addWidget(detailCard(QStringLiteral("email"), QStringLiteral("Email"), ink, emailLines, holder));

    QList<DetailLine> addressLines;
    for (const PostalAddress& address : contact_.info->addresses) {
        if (address.isEmpty()) continue;
        QStringList parts;
        // Blank parts are skipped, so an address with a city and a country alone reads "Lyon,
        // France" with no stray commas.
        for (const QString& part : {address.street, address.city, address.region, address.postalCode, address.country})
            if (!part.trimmed().isEmpty()) parts.append(part.trimmed());
        addressLines.append({parts.join(QStringLiteral(", ")), address.label});
    }
    if (!addressLines.isEmpty())
        cards->addWidget(detailCard(QStringLiteral("place"), QStringLiteral("Address"), ink, addressLines, holder));

    QList<DetailLine> placeLines;
    // Text alone, with no tap: these lines tell which accounts hold the contact and lead nowhere.
    for (const ContactAccountRef& place : contact_.info->places) placeLines.append({place.describe()});
    if (!placeLines.isEmpty())
        cards->addWidget(detailCard(QStringLiteral("devices"), QStringLiteral("Kept in"), ink, placeLines, holder));
    return holder;
}

// The whole row is the button. The circle at its left gets an empty tap and is there as a picture.
QWidget* DeviceContactCard::openInContactsCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new TapBand([this] { startOwnedTask(this, kContactPageArea, [this] { return openInContacts(); }); }, nullptr);
    KitAccessible::markButton(row);
    row->setAccessibleName(QStringLiteral("Open in Contacts"));
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.m);
    line->addWidget(new VeltoIconCircle(QStringLiteral("contacts"), FixedRoles::actions.plain, kOpenIconSize, {}, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    auto* title = new QLabel(QStringLiteral("Open in Contacts"), row);
    theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(title);
    texts->addWidget(title);
    auto* words = new QLabel(QStringLiteral("Change this contact in the phone's Contacts"), row);
    words->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(words);
    texts->addWidget(words);
    line->addLayout(texts, 1);
    line->addWidget(new VeltoIcon(QStringLiteral("open_in_new"), kCardIconSize, theme.mutedText(), row));
    return new VeltoCard(row, theme.metrics.padding.card, QMargins(), parent);
}

// Uses the shared cache's repository when there is a cache, else one of its own. A notice appears
// when the editor could not be opened.
QCoro::Task<> DeviceContactCard::openInContacts() {
    QPointer<ContactsCache> cache(ContactsCache::hooks.shared.data());
    // A local of the coroutine, so it lives in its frame through the wait below. `source` may
    // refer to it, which is why it must not move into a narrower scope.
    VCardContactsRepository ownSource;
    ContactsRepository& source = cache ? static_cast<ContactsRepository&>(cache->repository()) : ownSource;
    // Guarded by the card, because the lines after the wait use it to show the notice and the page
    // may be closed in the meantime.
    auto opening = guarded(this, source.openEditor(contact_.id));
    const bool opened = co_await opening;
    if (!opened) NotificationBar::show(this, QStringLiteral("This device has no contacts app to open it in."));
}

// --- the page ------------------------------------------------------------------------------

DeviceContactPage::DeviceContactPage(ContactEntry contact, QWidget* parent) : QWidget(parent) {
    // Taken before the contact is moved into the card further down.
    const QString title = shownContactName(contact);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PageFrame(title, this);
    frame->setTitleBar(new VeltoAppBar({.title = title}, frame));
    const Theme& theme = Theme::of(parent);
    frame->bodyLayout()->setContentsMargins(theme.metrics.padding.page.left(), theme.metrics.spacing.xs,
                                            theme.metrics.padding.page.right(), theme.metrics.spacing.xl);
    frame->bodyLayout()->addWidget(new DeviceContactCard(std::move(contact), frame->body()));
    // Takes the height left over, so a short card stays at the top instead of being spread over
    // the page.
    frame->bodyLayout()->addStretch();
    layout->addWidget(frame);
}

// The contact is taken by value, so the coroutine holds its own copy even if the caller's is gone
// before the page is built.
QCoro::Task<> openDeviceContactPage(QWidget* context, ContactEntry contact) {
    Navigator* navigator = Navigator::of(context);
    // With no navigator around the widget nothing opens, and the caller is not told.
    if (!navigator) co_return;
    // Both nested builders capture the contact by copy, as they run after this expression and must
    // not refer to its locals. The page then receives another copy, which leaves the captured one
    // intact if the builder runs again.
    auto opening = navigator->push(PageRoute::of([contact] {
        return RouteRegistry::wrap([contact](QWidget* parent) { return new DeviceContactPage(contact, parent); });
    }));
    co_await std::move(opening);
}

}  // namespace velto
