/*
 * Looks up who a phone number belongs to and offers what can be done with it in a menu sheet. The
 * menu waits for the lookup, which finds a contact through the shared cache and settles on a name
 * that isn't just the number again. The resulting value makes the menu items, whose actions run
 * the same coroutines as its public methods. The opening widget may go away during a wait, so it
 * is held by a guarded pointer and checked before it is used again. A failed lookup counts as no
 * contact.
 */
#include "device_contacts/src/ui/phone_number_menu.h"

#include "device/src/contacts_cache.h"
#include "device/src/contacts_index.h"
#include "device/src/phone_normalizer.h"
#include "device/src/shown_contact_name.h"
#include "device/src/vcard_contacts_repository.h"
#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/ui/contact_avatar.h"
#include "device_contacts/src/ui/contact_brightness.h"
#include "device_contacts/src/ui/device_contact_page.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/velto_icons.h"

#include <QPainter>
#include <QPointer>

namespace velto {

namespace {

// Goes to both the normalizer and the cache's load, so that the number looked up and the index
// share one country code.
const QString kCountryCode = QStringLiteral("1");
constexpr int kMenuAvatarRadius = 24;

bool holdsAsciiLetter(const QString& text) {
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    return false;
}

// Counts letters of any script, unlike the ASCII test above, since it decides whether a name has
// something to take initials from.
bool holdsLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// The avatar and the menu title both ask through here with the same contact, name and number, so
// that they ask for one and the same colour.
std::optional<ContactColour> colourOf(const std::optional<ContactEntry>& contact, const std::optional<QString>& name,
                                      const QString& number) {
    return ContactColours::instance().of(contact ? std::optional<QString>(contact->id) : std::nullopt, name,
                                         QStringList{number});
}

// A person outline on the colour's tint, for a number with no name to take initials from.
class PersonDisc : public QWidget {
public:
    PersonDisc(std::optional<QColor> tint, std::optional<QColor> ink, QWidget* parent)
        : QWidget(parent), tint_(tint), ink_(ink) {
        setFixedSize(2 * kMenuAvatarRadius, 2 * kMenuAvatarRadius);
        // Presses pass through to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = Theme::of(this).scheme;
        // Without a colour of its own the disc takes the theme's at each paint, so it follows a
        // theme change once repainted.
        FillPainter painter(this, tint_.value_or(s.primaryContainer.value_or(s.primary)));
        painter.drawEllipse(rect());
        // A 24 pixel icon in the middle of the 48 pixel disc, from 12 to 36 each way.
        const QRectF icon(QPointF(width() / 2.0 - 12, height() / 2.0 - 12), QSizeF(24, 24));
        VeltoIcons::paint(painter, icon, QStringLiteral("person_outline"),
                          ink_.value_or(s.onPrimaryContainer.value_or(s.onPrimary)));
    }

private:
    std::optional<QColor> tint_;
    std::optional<QColor> ink_;
};

// The banner of an action, only while the screen that opened the menu is there.
void tell(const QPointer<QWidget>& context, const QString& text) {
    if (context) NotificationBar::show(context, text);
}

// The actions come by value, so the coroutine keeps its own copy across the waits. A known contact
// only opens its page; the code below is for a number without one.
QCoro::Task<> viewOrAddFor(PhoneNumberActions actions, QWidget* opener) {
    QPointer<QWidget> context(opener);
    if (actions.entry) {
        auto viewing = openDeviceContactPage(opener, *actions.entry);
        co_await viewing;
        co_return;
    }
    QPointer<ContactsCache> cache(ContactsCache::hooks.shared.data());
    // Stands in when there is no shared cache. It lives in the coroutine's frame, so it outlasts
    // the wait on the task it starts.
    VCardContactsRepository ownSource;
    ContactsRepository& source = cache ? static_cast<ContactsRepository&>(cache->repository()) : ownSource;
    auto adding = source.openNewContact(actions.name.value_or(QString()), actions.number);
    const std::optional<QString> id = co_await adding;
    // No id means no contact was made, so no banner claims one.
    if (!id) co_return;
    // Checked again, as the cache may have gone during the wait. The banner waits until the cache
    // has dealt with the new contact.
    if (cache) {
        auto reading = cache->added(*id);
        co_await reading;
    }
    tell(context, QStringLiteral("Added to your contacts."));
}

// Waits for nothing, but is a coroutine so that it fits the menu's action type. A QCoro task
// starts at once, so the text is on the clipboard when the call returns.
QCoro::Task<> copyFor(QString text, QWidget* opener) {
    TextClipboard::put(text);
    tell(QPointer<QWidget>(opener), QStringLiteral("Copied ") + text + QStringLiteral("."));
    co_return;
}

// Texting and calling take the number as it was given; only the copy actions use the display form.
QCoro::Task<> textFor(QString number, QWidget* context) {
    auto texting = VeltoDeviceContacts::textTo(context, number);
    co_await texting;
}

QCoro::Task<> callFor(QString number, QWidget* context) {
    auto dialling = VeltoDeviceContacts::dial(context, number);
    co_await dialling;
}

}  // namespace

QString PhoneNumberActions::shown() const { return displayPhone(number); }

// Gives none for a blank name or one that merely repeats the number. For +1 614 555 0123, the name
// "555-0123" is dropped because its digits end the number's, "Room 0123" is kept for its letters,
// and "Studio 54" is kept because its digits don't match the end.
std::optional<QString> PhoneNumberActions::realName(const std::optional<QString>& name, const QString& number) {
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QString nameDigits = PhoneNormalizer::digitsOnly(trimmed);
    // Needed before the comparison: every string ends with an empty one, so a name without digits
    // would seem to match, and one in a non-Latin script would then be dropped.
    if (nameDigits.isEmpty()) return trimmed;
    const QString numberDigits = PhoneNormalizer::digitsOnly(number);
    // Tested both ways round, since either the name or the number may be the one that carries the
    // country code.
    if (numberDigits.endsWith(nameDigits) || nameDigits.endsWith(numberDigits)) {
        if (holdsAsciiLetter(trimmed)) return trimmed;
        return std::nullopt;
    }
    return trimmed;
}

QCoro::Task<std::optional<ContactEntry>> contactForNumber(QString number) {
    QPointer<ContactsCache> cache(ContactsCache::hooks.shared.data());
    if (!cache) co_return std::nullopt;
    const std::optional<QString> normal = PhoneNormalizer(kCountryCode).normalize(number);
    // A number that can't be normalized ends here, before the cache is asked to load.
    if (!normal) co_return std::nullopt;
    SharedContactsIndex index;
    try {
        auto loading = cache->load(kCountryCode);
        index = co_await loading;
    } catch (const std::exception&) {
        // A failed load reads as no contact, so the menu still opens and offers to add the number.
        co_return std::nullopt;
    }
    const ContactEntry* found = index ? index->byNumber(*normal) : nullptr;
    if (!found) co_return std::nullopt;
    // Gives back a copy, so the entry doesn't depend on the index once this coroutine has ended.
    co_return *found;
}

QCoro::Task<PhoneNumberActions> PhoneNumberActions::lookUp(QString number, std::optional<QString> name) {
    auto finding = contactForNumber(number);
    std::optional<ContactEntry> entry = co_await finding;
    // The caller's name goes first. The contact's shown name is asked only when that one is
    // missing or just the number, and it must pass the same test. If both fail, the name stays
    // empty and the menu is titled with the number.
    std::optional<QString> proper = realName(name, number);
    if (!proper && entry) proper = realName(shownContactName(*entry), number);
    co_return PhoneNumberActions{number, proper, std::move(entry)};
}

std::vector<PhoneNumberMenuItem> PhoneNumberActions::basics() const {
    // The items hold copies and nothing of this object, so they may be kept and run after it is
    // gone.
    const PhoneNumberActions actions = *this;
    const QString shownNumber = shown();
    const QString nameAndNumber = name ? *name + QStringLiteral(": ") + shownNumber : shownNumber;
    return {
        {entry ? QStringLiteral("person_outline") : QStringLiteral("person_add"),
         entry ? QStringLiteral("View in Contacts") : QStringLiteral("Add to contacts"), opaqueRgb(0x3949AB),
         [actions](QWidget* context) { return viewOrAddFor(actions, context); }},
        {QStringLiteral("content_copy"), QStringLiteral("Copy number"), opaqueRgb(0x5C6BC0),
         [shownNumber](QWidget* context) { return copyFor(shownNumber, context); }},
        {QStringLiteral("badge"), QStringLiteral("Copy name and number"), opaqueRgb(0x6D4C41),
         [nameAndNumber](QWidget* context) { return copyFor(nameAndNumber, context); }},
        {QStringLiteral("sms"), QStringLiteral("Text"), opaqueRgb(0xAD1457),
         [number = number](QWidget* context) { return textFor(number, context); }},
        {QStringLiteral("call"), QStringLiteral("Call"), opaqueRgb(0x2E7D32),
         [number = number](QWidget* context) { return callFor(number, context); }},
    };
}

// These are plain functions that hand copies to the coroutines, so they may be called on a
// temporary: the task doesn't refer back to it.
QCoro::Task<> PhoneNumberActions::viewOrAdd(QWidget* context) const { return viewOrAddFor(*this, context); }
QCoro::Task<> PhoneNumberActions::copyNumber(QWidget* context) const { return copyFor(shown(), context); }
QCoro::Task<> PhoneNumberActions::copyNameAndNumber(QWidget* context) const {
    return copyFor(name ? *name + QStringLiteral(": ") + shown() : shown(), context);
}
QCoro::Task<> PhoneNumberActions::text(QWidget* context) const { return textFor(number, context); }
QCoro::Task<> PhoneNumberActions::call(QWidget* context) const { return callFor(number, context); }

QWidget* numberAvatar(QWidget* parent, const std::optional<ContactEntry>& contact, const std::optional<QString>& name,
                      const QString& number) {
    const std::optional<ContactColour> colour = colourOf(contact, name, number);
    const Brightness brightness = brightnessOf(parent);
    const std::optional<QColor> tint = colour ? std::optional<QColor>(colour->tint(brightness)) : std::nullopt;
    const std::optional<QColor> ink = colour ? std::optional<QColor>(colour->ink(brightness)) : std::nullopt;
    const QString trimmed = name.value_or(QString()).trimmed();
    const std::optional<QByteArray> photo = contact ? contact->photo : std::nullopt;
    // An empty photo counts as none, otherwise a nameless number would miss the person outline.
    const bool hasPhoto = photo && !photo->isEmpty();
    // A name such as "24/7" has no letter and gets the outline, unless the contact has a photo.
    if (!holdsLetter(trimmed) && !hasPhoto) return new PersonDisc(tint, ink, parent);
    return contactAvatar(trimmed, photo, tint, ink, kMenuAvatarRadius, parent);
}

QCoro::Task<> showPhoneNumberMenu(QWidget* opener, QString number, std::optional<QString> name) {
    QPointer<QWidget> context(opener);
    auto looking = PhoneNumberActions::lookUp(number, name);
    const PhoneNumberActions actions = co_await looking;
    // The opener may have closed during the lookup; there is then nothing to show the menu on.
    if (!context) co_return;
    const std::optional<ContactColour> colour = colourOf(actions.entry, actions.name, actions.number);
    const std::vector<PhoneNumberMenuItem> items = actions.basics();
    ShowMenuSheet menu;
    // Each entry carries its place in the items as its value, which leads back to the action once
    // one is chosen.
    for (size_t i = 0; i < items.size(); ++i)
        menu.items.push_back({.icon = items[i].icon, .colour = items[i].colour, .title = items[i].label,
                              .value = QVariant(int(i))});
    menu.title = actions.name.value_or(actions.shown());
    // Only beside a name; without one the title is already the number.
    if (actions.name) menu.subtitle = actions.shown();
    if (colour) menu.titleColour = colour->ink(brightnessOf(context));
    menu.leading = [actions](QWidget* parent) {
        return numberAvatar(parent, actions.entry, actions.name, actions.number);
    };
    auto choosing = showVeltoMenuSheet(context, std::move(menu));
    const std::optional<QVariant> chosen = co_await choosing;
    // Leaves when the sheet closed without a choice, or when the opener went away while it was up.
    if (!chosen || !context) co_return;
    const int index = chosen->toInt();
    if (index < 0 || index >= int(items.size())) co_return;
    // The items stay in this frame until the action has finished.
    auto running = items[size_t(index)].action(context);
    co_await running;
}

}  // namespace velto
