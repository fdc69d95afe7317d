/*
 * Builds the Contacts page, a bar with search and tabs above a list, and the small settings page
 * that picks the list's sort order. The search field and the list share one text controller, so
 * typed text outlives a rebuild of the list. Both pages listen to ContactsSettings::changed: a
 * choice goes into the settings, and their signal rebuilds the list and redraws the choices.
 * Reloading, by shortcut or when the app resumes, is left to the caller's onReload, while adding a
 * contact and the backup check run as started tasks.
 */
#include "contact_stores/src/ui/velto_contacts_screen.h"

#include "contact_stores/src/contact_stores.h"
#include "contact_stores/src/contacts_auto_backup.h"
#include "contact_stores/src/contacts_settings.h"
#include "contact_stores/src/store_matches.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "device/src/contacts_cache.h"
#include "device/src/vcard_contacts_repository.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/page_frame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kArea = QStringLiteral("contacts");

}  // namespace

// tabs_ and membersPanel_ are initialised from parts_, not from the parameter that was just moved
// from. That works because parts_ is declared before them in the class, so keep that order.
VeltoContactsScreen::VeltoContactsScreen(ContactsScreenParts parts, ContactsSettings& settings, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), settings_(settings),
      tabs_(parts_.cache, parts_.stores, parts_.countryCode), membersPanel_(parts_.membersPanel) {
    QVBoxLayout* layout = flushColumn(this);
    frame_ = new PageFrame(QStringLiteral("Contacts"), this);
    frame_->setFillsHeight(true);
    std::vector<QWidget*> actions{
        new BarAction(QStringLiteral("person_add"), QStringLiteral("Add contact"), [this] { addContact(); }),
        new BarAction(QStringLiteral("settings"), QStringLiteral("Settings"), [this] {
            // Outside a navigator there is nowhere to open the page, so the button does nothing.
            Navigator* navigator = Navigator::of(this);
            if (!navigator) return;
            // The route captures the settings by address and not this screen. The opened page
            // keeps a reference to them, so the settings object must outlive it.
            ContactsSettings* settings = &settings_;
            navigator->open(PageRoute::of([settings] {
                return RouteRegistry::wrap([settings](QWidget* under) { return new ContactsSettingsPage(*settings, under); });
            }));
        }),
    };
    for (QWidget* action : parts_.actions) actions.push_back(action);
    // A controller passed in belongs to the caller and keeps its text beyond this screen. One made
    // here is a child of the screen and goes with it.
    if (!parts_.search) parts_.search = new TextController(QString(), this);
    auto* search = new VeltoSearchField(parts_.search, QStringLiteral("Search contacts"), frame_);
    searchField_ = search->input();
    frame_->setTitleBar(new VeltoAppBar({.title = QStringLiteral("Contacts"),
                                         .below = search,
                                         .actions = actions,
                                         .bottom = tabs_.bar(ContactsTab::contacts)},
                                        frame_));
    layout->addWidget(frame_, 1);
    if (parts_.bottom) layout->addWidget(parts_.bottom);
    // Needs frame_ and parts_.search, which are both set by now.
    buildList();
    // The sort order is handed over when a list is made, so a changed setting means a new list.
    connect(&settings_, &ContactsSettings::changed, this, &VeltoContactsScreen::buildList);
    // The desktop's way to pull the list down.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, &VeltoContactsScreen::reload);
    AppLifecycle::instance().addListener(this, [this](AppLifecycleState state) {
        // A hidden page skips both the reload and the backup check.
        if (state != AppLifecycleState::resumed || !isVisible()) return;
        reload();
        // The lambda captures nothing and takes the stores as a parameter. Parameters live in the
        // coroutine's frame, while captures would die with the temporary lambda at the first
        // suspension.
        if (parts_.stores) startTask(QStringLiteral("auto backup"), [](ContactStores& stores) -> QCoro::Task<> {
            auto running = ContactsAutoBackup::instance().maybeRun(stores);
            co_await running;
        }(*parts_.stores));
    });
}

// Focus already inside the page is left where it is. With no focused widget at all, isAncestorOf
// gets null and answers false, so the search field takes the focus.
void VeltoContactsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The member comes here to find someone: typing goes to the search at once.
    if (!isAncestorOf(QApplication::focusWidget())) searchField_->setFocus();
}

void VeltoContactsScreen::buildList() {
    // The members panel stays for the screen's life; only the list around it is made again.
    if (auto* old = qobject_cast<CacheContactsList*>(list_)) old->takeHeader();
    // Deleting a widget deletes its children, so the panel has to be out of the old list before
    // this. On the first call list_ is null and both steps do nothing.
    delete list_;
    ContactListParts parts{.cache = parts_.cache,
                           .countryCode = parts_.countryCode,
                           .search = parts_.search,
                           .hint = QStringLiteral("Search contacts"),
                           .section = QStringLiteral("Phone contacts"),
                           .header = membersPanel_,
                           .foldKey = parts_.foldKey};
    // For any other sort the order stays unset, and the list keeps its default.
    if (settings_.sort() == ContactSort::lastName) parts.order = &ContactsSettings::byLastName;
    list_ = ContactEntryList::forCache(std::move(parts), frame_->body());
    frame_->bodyLayout()->addWidget(list_, 1);
}

// Starts a new contact from what is in the search field. Text that passes looksLikePhoneNumber is
// sent as the number with an empty name; other text, such as "Dee Fox", is sent as the name with
// no number.
void VeltoContactsScreen::addContact() {
    const QString text = parts_.search ? parts_.search->text().trimmed() : QString();
    const bool number = looksLikePhoneNumber(text);
    // On this platform the vCard source has no new-contact form, so nothing opens.
    startTask(kArea, [](QString name, std::optional<QString> number) -> QCoro::Task<> {
        // The repository is a local of the coroutine, so it stays alive until the awaited call
        // ends.
        VCardContactsRepository source;
        auto asking = source.openNewContact(std::move(name), std::move(number));
        co_await asking;
    }(number ? QString() : text, number ? std::optional<QString>(text) : std::nullopt));
}

void VeltoContactsScreen::reload() {
    // Calling an empty std::function throws, so a screen given no callback skips the reload.
    if (parts_.onReload) parts_.onReload();
}

// --- the settings page ---------------------------------------------------------------------

ContactsSettingsPage::ContactsSettingsPage(ContactsSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame(QStringLiteral("Contacts settings"), this);
    frame_->setTitleBar(new VeltoAppBar({.title = QStringLiteral("Contacts settings")}, frame_));
    layout->addWidget(frame_);
    connect(&settings_, &ContactsSettings::changed, this, &ContactsSettingsPage::redraw);
    redraw();
}

void ContactsSettingsPage::redraw() {
    // redraw can run from inside a radio button's toggled signal, by way of setSort and changed.
    // Deleting the card at once would destroy the button that is still emitting, so it is hidden
    // now and deleted once control is back in the event loop.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    const Theme& theme = Theme::of(this);
    auto* body = new QWidget();
    auto* choices = new QVBoxLayout(body);
    auto* group = new QButtonGroup(body);
    for (ContactSort sort : {ContactSort::firstName, ContactSort::lastName}) {
        auto* choice = new QRadioButton(QStringLiteral("Sort by ") + labelOf(sort).toLower(), body);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(choice);
        // Set before the signal is connected, so showing the current choice does not count as a
        // new one.
        choice->setChecked(settings_.sort() == sort);
        group->addButton(choice);
        connect(choice, &QRadioButton::toggled, this, [this, sort](bool on) {
            // One click toggles two buttons, the old one off and the new one on. Only the one
            // going on writes the setting, and only when it differs.
            if (on && settings_.sort() != sort) settings_.setSort(sort);
        });
        choices->addWidget(choice);
    }
    // The subtitle is fixed when the card is made, which is why a changed sort replaces the whole
    // card.
    content_ = new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("contacts.settings.the_list"),
                                 {.icon = QStringLiteral("settings"),
                                  .title = QStringLiteral("The list"),
                                  .subtitle = QStringLiteral("Sorted by ") + labelOf(settings_.sort()).toLower(),
                                  .body = body},
                                 std::nullopt, false, frame_->body());
    frame_->bodyLayout()->addWidget(content_);
}

}  // namespace velto
