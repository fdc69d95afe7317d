/*
 * Shows how many contacts the phone and the cloud hold, searches both, and offers the actions on
 * each store. read() fills phoneCount_ and then cloud_, drawing after each, and redraw() rebuilds
 * the rows from the fields alone. While a search is on, row() asks matches(), which queues
 * readForSearch() for a store not yet held in found_; its result draws the page again. The menu
 * leads to the add, copy, dedupe and empty steps, which end in a fresh read() once they have tried
 * to change something, as does closing a page opened with push().
 */
#include "contact_stores/src/ui/stores_page.h"

#include "contact_stores/src/store_matches.h"
#include "contact_stores/src/ui/backups_page.h"
#include "contact_stores/src/ui/compare_page.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "contact_stores/src/ui/page_content.h"
#include "contact_stores/src/ui/store_contacts_page.h"
#include "contact_stores/src/ui/store_dialogs.h"
#include "device/src/phone_normalizer.h"
#include "device/src/shown_contact_name.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Given to PhoneNormalizer when a typed number is checked in add().
const QString kCountryCode = QStringLiteral("1");

QLabel* textOf(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.withColour(colour).applyTo(label);
    return label;
}

QWidget* fittedCard(QWidget* child, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const int m = theme.metrics.spacing.m;
    auto* made = new VeltoCard(child, QMargins(m, m, m, m), QMargins(0, 0, 0, theme.metrics.spacing.s), parent);
    // The width hint is ignored so that long text wraps within the page instead of widening it;
    // the card keeps its own vertical policy.
    made->setSizePolicy(QSizePolicy::Ignored, made->sizePolicy().verticalPolicy());
    return made;
}

// The body of the new-contact dialog.
class NewContactBody : public QWidget {
public:
    // The controllers hold the text and the fields edit it, so value() can read the controllers at
    // any moment.
    NewContactBody(const QString& name, const QString& number, QWidget* parent) : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        name_ = new TextController(name, this);
        number_ = new TextController(number, this);
        nameField_ = new TextField(name_, {.label = QStringLiteral("Name")}, this);
        nameField_->input()->setAccessibleName(QStringLiteral("Name"));
        numberField_ = new TextField(number_, {.label = QStringLiteral("Phone number")}, this);
        numberField_->input()->setAccessibleName(QStringLiteral("Phone number"));
        // A hint only guides on-screen keyboards and does not stop other characters, so add()
        // still has to check the number.
        numberField_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // The name's action moves on to the number.
        connect(nameField_->input(), &QLineEdit::returnPressed, numberField_->input(),
                qOverload<>(&QWidget::setFocus));
        column->addWidget(nameField_);
        column->addWidget(numberField_);
    }
    // The name is trimmed so that one made of blanks counts as empty in add(). The number is
    // passed on as typed, because add() normalizes it.
    NewContact value() const { return {name_->text().trimmed(), number_->text()}; }
    QLineEdit* numberInput() const { return numberField_->input(); }

private:
    TextController* name_;
    TextController* number_;
    TextField* nameField_;
    TextField* numberField_;
};

}  // namespace

// Shows the dialog and gives what was typed, unchecked, or none when it was cancelled or
// dismissed. The answer travels in a shared value because the body is gone once the dialog has
// closed; `take` fills it first and closes the dialog afterwards.
QCoro::Task<std::optional<NewContact>> askNewContact(const QWidget* context, QString where, QString name, QString number) {
    auto chosen = std::make_shared<std::optional<NewContact>>();
    const auto take = [chosen](QWidget* inside) {
        // `inside` is the Add button or, after Enter in the number field, the body itself.
        // findChild looks only below a widget, so in the second case the body is found one step
        // up, from its parent. The class has no Q_OBJECT, which is why it is found by object name
        // and then cast with dynamic_cast.
        for (QWidget* up = inside; up; up = up->parentWidget())
            if (auto* body = dynamic_cast<NewContactBody*>(up->findChild<QWidget*>(QStringLiteral("newContactBody")))) {
                *chosen = body->value();
                break;
            }
        Navigator::close(inside, true);
    };
    VeltoDialogParts parts;
    parts.icon = DialogIcon{.glyph = QStringLiteral("person_add")};
    parts.title = QStringLiteral("New contact in ") + where;
    parts.content = [name, number, take](QWidget* parent) -> QWidget* {
        auto* body = new NewContactBody(name, number, parent);
        // This name is what `take` searches for, so the two strings must stay the same.
        body->setObjectName(QStringLiteral("newContactBody"));
        // The number's done action adds.
        QObject::connect(body->numberInput(), &QLineEdit::returnPressed, body, [body, take] { take(body); });
        return body;
    };
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                     DialogAction{QStringLiteral("Add"), DialogButtonKind::filled, take}};
    auto asking = veltoDialog<bool>(context, std::move(parts));
    const std::optional<bool> added = co_await std::move(asking);
    if (!added || !*added) co_return std::nullopt;
    // Filled by `take` before it closed the dialog with true.
    co_return *chosen;
}

StoresPage::StoresPage(ContactStores& stores, ContactsTabs tabs, QWidget* parent) : QWidget(parent), stores_(stores) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = new TextController(QString(), this);
    frame_ = new PageFrame(QStringLiteral("Device & Cloud Storage"), this);
    auto* refreshAction = new BarAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { refresh(); });
    frame_->setTitleBar(new VeltoAppBar({.title = QStringLiteral("Device & Cloud Storage"),
                                         .below = new VeltoSearchField(search_, QStringLiteral("Search every store"), frame_),
                                         .actions = {refreshAction},
                                         .bottom = tabs.bar(ContactsTab::storage)},
                                        frame_));
    layout->addWidget(frame_);
    // The platform's refresh key does the same as the bar's action; the action has to be added to
    // the page for its shortcut to work.
    auto* refreshKey = new QAction(this);
    refreshKey->setShortcut(QKeySequence::Refresh);
    connect(refreshKey, &QAction::triggered, this, &StoresPage::refresh);
    addAction(refreshKey);
    connect(search_, &TextController::changed, this, &StoresPage::redraw);
    // Started after the frame and the search controller exist, because read() draws the page
    // before its first wait.
    startTask(kStoresArea, read());
}

// Blanks alone are no search, so rows keep their plain counts and a tap opens the store.
bool StoresPage::searching() const { return !search_->text().trimmed().isEmpty(); }

// Passes true, so the phone is read afresh and quietly, without the request the first read may
// make.
void StoresPage::refresh() { startTask(kStoresArea, read(true)); }

// Gives the first part of a row's subtitle. An unknown count is "..." whether searching or not.
// For a store of 120, no search gives the plain count, a search still waiting for its contacts
// gives "Searching 120 contacts...", and 4 matches give "4 of 120 contacts".
QString StoresPage::countText(std::optional<int> count, bool searching, const std::optional<QList<ContactEntry>>& matches) {
    if (!count) return QStringLiteral("...");
    if (!searching) return CopyResult::count(*count);
    if (!matches) return QStringLiteral("Searching ") + CopyResult::count(*count) + QStringLiteral("...");
    return QString::number(matches->size()) + QStringLiteral(" of ") + CopyResult::count(*count);
}

QString StoresPage::dedupeWords(const QList<QList<ContactEntry>>& groups) {
    qsizetype extra = 0;
    // One entry of each group stays, so groups of 3 and 2 make 2 people with 2 + 1 = 3 extra
    // copies.
    for (const QList<ContactEntry>& group : groups) extra += group.size() - 1;
    const QString people = groups.size() == 1 ? QStringLiteral("1 person is")
                                              : QString::number(groups.size()) + QStringLiteral(" people are");
    return people + QStringLiteral(" saved more than once, with the same name and numbers (") + QString::number(extra) +
           QStringLiteral(" extra ") + (extra == 1 ? QStringLiteral("copy") : QStringLiteral("copies")) +
           QStringLiteral("). Velto Rorid Cloud keeps each once, with every place on the phone it was saved in, as a new "
                          "backup; the backups before stay as they were.");
}

// One line per group up to the limit, such as a name followed by ×3 for three equal entries, then
// one line with the number of groups left over. Each group needs at least one entry, since its
// first one gives the name.
QStringList StoresPage::dedupeLines(const QList<QList<ContactEntry>>& groups) {
    QStringList lines;
    for (qsizetype i = 0; i < groups.size() && i < kMostGroupsListed; ++i)
        lines << shownContactName(groups[i].first()) + QStringLiteral(" ×") + QString::number(groups[i].size());
    if (groups.size() > kMostGroupsListed)
        lines << QStringLiteral("and ") + QString::number(groups.size() - kMostGroupsListed) + QStringLiteral(" more");
    return lines;
}

// Reads the phone and then the cloud, with a drawing before the first wait and after each answer,
// so the phone's count does not wait for the cloud. phoneCount_ and cloud_ are not cleared at the
// start: during a refresh the rows keep showing the earlier values until new ones arrive.
QCoro::Task<> StoresPage::read(bool fresh) {
    problem_.reset();
    // Drops the contacts held for the search, so a running search loads each store again. open_ is
    // kept, so unfolded rows stay unfolded.
    found_.clear();
    redraw();
    // A refresh reads what the source has; only the first read may ask for a file.
    auto reading = attempt(guarded(this, stores_.phone(fresh, fresh ? PhoneRead::quiet : PhoneRead::interactive)));
    const Attempt<QList<ContactEntry>> phone = co_await reading;
    // On failure the earlier count stays in its row and the problem appears in a card above it.
    if (phone) phoneCount_ = int(phone->size());
    else problem_ = problemOf(phone.failure());
    redraw();
    // redraw() makes the same test and then draws the sign-in card in place of the cloud's row, so
    // there is nothing more to read.
    if (!stores_.canReceive(ContactStore::cloudStore(std::nullopt))) co_return;
    auto readingCloud = attempt(guarded(this, stores_.cloud()));
    const Attempt<ContactStore> cloud = co_await readingCloud;
    // A failed read also sets cloud_, to a cloud store without a backup, so the row leaves its
    // "..." state.
    cloud_ = cloud ? *cloud : ContactStore::cloudStore(std::nullopt);
    redraw();
}

// Gives the store's contacts that match the search, or none while they are still being read. A key
// in found_ has three states: missing means no read has been asked for, an empty optional means
// one is on its way, and a list means it is done. Calling this can therefore start a read, and
// row() calls it only during a search.
std::optional<QList<ContactEntry>> StoresPage::matches(const ContactStore& store) {
    const QString key = store.key();
    auto found = found_.constFind(key);
    if (found == found_.constEnd()) {
        // Held as "being read", so each store is read once between two reads of the page.
        found_.insert(key, std::nullopt);
        // Started once this drawing is done: a read that ends at once draws the page again.
        QMetaObject::invokeMethod(this, [this, store] { startTask(kStoresArea, readForSearch(store)); }, Qt::QueuedConnection);
        return std::nullopt;
    }
    // The key is there but its list is not, so a read is already queued or running and no second
    // one is started.
    if (!*found) return std::nullopt;
    // Filtered at each call from the full list, so typing further needs no new read.
    return storeMatches(**found, search_->text());
}

// Loads one store for the search and draws again. It reads quietly, so typing in the search field
// does not lead to a request for a file.
QCoro::Task<> StoresPage::readForSearch(ContactStore store) {
    auto loading = attempt(guarded(this, stores_.load(store, PhoneRead::quiet)));
    Attempt<QList<ContactEntry>> loaded = co_await loading;
    // Stays empty when the load fails. The empty list is stored all the same, which ends the row's
    // "Searching" text and keeps the next drawing from starting the read again; clearing found_ in
    // read() allows another try.
    QList<ContactEntry> list;
    if (loaded) {
        list = std::move(*loaded);
        ContactEntry::sortForDisplay(list);
    }
    const QString key = store.key();
    // A read of the page in the meantime started over.
    if (!found_.contains(key)) co_return;
    found_.insert(key, list);
    redraw();
}

// Opens the page that `make` builds and reads the stores again once it has closed, since the
// member may have changed them there. Without a navigator above this widget it does nothing.
void StoresPage::push(std::function<QWidget*(QWidget* parent)> make) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    auto opening = navigator->push(PageRoute::of([make] { return RouteRegistry::wrap(make); }));
    // The page and the task are passed as parameters, not captured: a coroutine copies its
    // parameters into its own frame, while captures would vanish with this temporary lambda at the
    // end of the statement.
    startTask(kStoresArea, [](StoresPage* self, QCoro::Task<std::optional<QVariant>> opening) -> QCoro::Task<> {
        auto closed = guarded(self, std::move(opening));
        co_await closed;
        // Reached only after the opened page has closed, so the counts include what was done
        // there.
        auto again = self->read(true);
        co_await std::move(again);
    }(this, std::move(opening)));
}

void StoresPage::viewStore(const ContactStore& store) {
    // The builder holds the stores and a copy of the store, not this page, so it needs nothing
    // from the page when the route runs it.
    ContactStores* stores = &stores_;
    push([stores, store](QWidget* under) { return new StoreContactsPage(*stores, store, under); });
}

// Asks for a name and a number, checks them and copies the one contact into `store`. Cancelling,
// or input that fails the check, ends it before anything is written or read again.
QCoro::Task<> StoresPage::add(ContactStore store) {
    const QString text = search_->text().trimmed();
    // The search text becomes the first guess: text that looks like a phone number goes into the
    // number field, anything else into the name field.
    const bool number = looksLikePhoneNumber(text);
    auto asking = guarded(this, askNewContact(this, store.title(), number ? QString() : text, number ? text : QString()));
    const std::optional<NewContact> contact = co_await asking;
    if (!contact) co_return;
    // The normalized number is the one stored. A number that cannot be normalized gives none and
    // is refused together with an empty name.
    const std::optional<QString> normal = PhoneNormalizer(kCountryCode).normalize(contact->number);
    if (contact->name.isEmpty() || !normal) {
        NotificationBar::show(this, QStringLiteral("A name and a phone number are needed."));
        co_return;
    }
    const QString name = contact->name;
    ContactStores* stores = &stores_;
    // Made up here from the dialog's answer, with an empty first field, the name and the single
    // normalized number.
    const ContactEntry entry{QString(), name, {*normal}, std::nullopt, std::nullopt};
    auto adding = attempt(guarded(this, withProgress<CopyResult>(this, QStringLiteral("Adding"),
                                                                 [stores, entry, store](ContactStores::Progress progress) {
                                                                     // An addition is a copy of a list of one. The false
                                                                     // turns off leaving out people already there, so a
                                                                     // number the store has is no reason to skip this
                                                                     // contact.
                                                                     return stores->copy(ContactStore::phoneStore(),
                                                                                         QList<ContactEntry>{entry}, false,
                                                                                         store, std::move(progress));
                                                                 })));
    const Attempt<CopyResult> result = co_await adding;
    // Only one entry was sent, so a copied count of 1 is success; any other count gives the "Could
    // not add" words even without an error.
    if (result)
        NotificationBar::show(this, (result->copied == 1 ? QStringLiteral("Added ") : QStringLiteral("Could not add ")) + name +
                                        QStringLiteral(" to ") + store.title() + QStringLiteral("."));
    else
        NotificationBar::show(this, QStringLiteral("Could not add them: ") + problemOf(result.failure()));
    // Read again after a failure too, so the rows show what the stores hold now.
    auto again = read(true);
    co_await std::move(again);
}

QCoro::Task<> StoresPage::copy(ContactStore store) {
    auto copying = guarded(this, copyWithDialogs(this, store, stores_));
    // False covers a cancelled dialog, a failure and a copy that added nobody; none of these calls
    // for another read.
    if (!co_await copying) co_return;
    auto again = read(true);
    co_await std::move(again);
}

// Works in three steps: find the groups, show them for confirmation, then remove exactly those. An
// error in the first step, an empty result or a refusal ends it with the store untouched.
QCoro::Task<> StoresPage::dedupe(ContactStore store) {
    ContactStores* stores = &stores_;
    auto looking = attempt(guarded(this, withProgress<ContactStores::Groups>(
                                             this, QStringLiteral("Looking for duplicates"),
                                             [stores, store](ContactStores::Progress) { return stores->duplicates(store); })));
    const Attempt<ContactStores::Groups> found = co_await looking;
    if (!found) {
        NotificationBar::show(this, QStringLiteral("Could not look: ") + problemOf(found.failure()));
        co_return;
    }
    // This one list gives the words, the lines and the removal, so what the member confirms is
    // what is passed on; the store is not searched a second time.
    const ContactStores::Groups groups = *found;
    const QString title = store.title();
    if (groups.isEmpty()) {
        NotificationBar::show(this, QStringLiteral("Nobody is saved twice in ") + title + QStringLiteral("."));
        co_return;
    }
    // Made before the dialog and copied into its builder, which then needs neither the groups nor
    // this page.
    const QString words = dedupeWords(groups);
    const QStringList lines = dedupeLines(groups);
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Remove duplicates in ") + title + QStringLiteral("?"),
                                             {.content = [words, lines](QWidget* parent) -> QWidget* {
                                                  const Theme& theme = Theme::of(parent);
                                                  auto* body = new QWidget(parent);
                                                  auto* column = new QVBoxLayout(body);
                                                  column->setContentsMargins(0, 0, 0, 0);
                                                  column->addWidget(textOf(words, theme.text.bodyMedium, theme.mutedText(), body));
                                                  for (const QString& line : lines)
                                                      column->addWidget(textOf(line, theme.text.bodyMedium.withWeight(700),
                                                                               theme.scheme.onSurface, body));
                                                  return body;
                                              },
                                              .icon = QStringLiteral("delete_sweep"),
                                              .confirmLabel = QStringLiteral("Remove duplicates")}));
    // Everything before this point only reads; the store is changed from here on.
    if (!co_await asking) co_return;
    auto removing = attempt(guarded(this, withProgress<int>(this, QStringLiteral("Removing duplicates"),
                                                            [stores, store, groups](ContactStores::Progress) {
                                                                return stores->removeDuplicates(store, groups);
                                                            })));
    const Attempt<int> removed = co_await removing;
    // The number in the banner is the one removeDuplicates() returned, not the one worked out for
    // the question.
    if (removed)
        NotificationBar::show(this, QStringLiteral("Removed ") + QString::number(*removed) + QStringLiteral(" duplicate ") +
                                        (*removed == 1 ? QStringLiteral("copy") : QStringLiteral("copies")) +
                                        QStringLiteral(" from ") + title + QStringLiteral("."));
    else
        NotificationBar::show(this, QStringLiteral("Could not remove them: ") + problemOf(removed.failure()));
    auto again = read(true);
    co_await std::move(again);
}

// Asks first, then has the stores empty the cloud. The number in the question comes from the
// backup known when the row was drawn, while the one in the banner is what emptyCloud() returned,
// so the two can differ if the cloud changed in between.
QCoro::Task<> StoresPage::emptyCloud(ContactStore cloud) {
    // A store without a backup counts as 0, so no backup is read through an empty optional.
    const int held = cloud.backup() ? int(cloud.backup()->contacts) : 0;
    auto asking = guarded(
        this, confirmDanger(this, QStringLiteral("Delete all"),
                            QStringLiteral("Velto Rorid Cloud will hold nobody: an empty backup is saved as the newest. The ") +
                                CopyResult::count(held) +
                                QStringLiteral(" it holds now stay in Backup History (delete those backups there if you want "
                                               "them gone), and the contacts on this phone stay."),
                            QStringLiteral("Delete all contacts in Velto Rorid Cloud?")));
    if (!co_await asking) co_return;
    ContactStores* stores = &stores_;
    auto emptying = attempt(guarded(this, withProgress<int>(this, QStringLiteral("Deleting"), [stores, cloud](ContactStores::Progress) {
                                        return stores->emptyCloud(cloud);
                                    })));
    const Attempt<int> taken = co_await emptying;
    if (taken)
        NotificationBar::show(this, QStringLiteral("Velto Rorid Cloud is empty (") + CopyResult::count(*taken) +
                                        QStringLiteral(" taken out)."));
    else
        NotificationBar::show(this, QStringLiteral("Could not empty it: ") + problemOf(taken.failure()));
    auto again = read(true);
    co_await std::move(again);
}

// Builds the list of actions that fit the store, waits for a choice and runs it. The store is
// taken by value because the page may redraw and drop the row while the menu is open.
QCoro::Task<> StoresPage::menu(ContactStore store, std::optional<int> count, bool canEmpty, QRect at) {
    const Theme& theme = Theme::of(this);
    const QColor ink = theme.scheme.primary;
    // A count not yet known is treated as 0, so copying, removing duplicates and emptying are
    // offered only once contacts are known to be there.
    const int held = count.value_or(0);
    std::vector<VeltoPopupEntry> entries{
        veltoIconMenuItem(QStringLiteral("contacts"), ink, QStringLiteral("View contacts"), QStringLiteral("view"))};
    if (stores_.canReceive(store))
        entries.push_back(veltoIconMenuItem(QStringLiteral("person_add"), ink, QStringLiteral("Add new contact"), QStringLiteral("add")));
    entries.push_back(veltoIconMenuItem(QStringLiteral("swap_horiz"), ink, QStringLiteral("Compare with..."), QStringLiteral("compare")));
    if (held > 0)
        entries.push_back(veltoIconMenuItem(QStringLiteral("content_copy"), ink, QStringLiteral("Copy to..."), QStringLiteral("copy")));
    if (held > 0 && stores_.canDedupe(store))
        entries.push_back(veltoIconMenuItem(QStringLiteral("delete_sweep"), ink, QStringLiteral("Remove duplicates..."),
                                            QStringLiteral("dedupe")));
    // redraw() passes canEmpty as true only for a cloud that has a backup, so the phone's row does
    // not get this entry.
    if (canEmpty && held > 0)
        entries.push_back(veltoIconMenuItem(QStringLiteral("delete_sweep"), theme.scheme.error, QStringLiteral("Delete all here..."),
                                            QStringLiteral("empty"), true));
    auto choosing = guarded(this, veltoMenu<QString>(this, at, std::move(entries), {.fromRight = true}));
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen) co_return;
    // The words compared here are the values given to the entries above; a new entry needs the
    // same word in both places, or choosing it does nothing.
    if (*chosen == QLatin1String("view")) {
        viewStore(store);
    } else if (*chosen == QLatin1String("add")) {
        auto adding = add(store);
        co_await std::move(adding);
    } else if (*chosen == QLatin1String("compare")) {
        auto comparing = guarded(this, ComparePage::pickAndOpen(this, store, stores_));
        co_await comparing;
    } else if (*chosen == QLatin1String("copy")) {
        auto copying = copy(store);
        co_await std::move(copying);
    } else if (*chosen == QLatin1String("dedupe")) {
        auto deduping = dedupe(store);
        co_await std::move(deduping);
    } else if (*chosen == QLatin1String("empty")) {
        auto emptying = emptyCloud(store);
        co_await std::move(emptying);
    }
}

// Builds the card of one store: icon, title, count, the menu button and, while searching, its
// matches. `line` is added to the subtitle after a dot when it is not empty.
QWidget* StoresPage::row(std::optional<int> count, const ContactStore& store, const QString& line, bool canEmpty,
                         QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const bool isSearching = searching();
    // Asked only during a search, because matches() may queue a read of the whole store.
    const std::optional<QList<ContactEntry>> found = isSearching ? matches(store) : std::nullopt;
    QString subtitle = countText(count, isSearching, found);
    if (!line.isEmpty()) subtitle += QStringLiteral(" · ") + line;

    // Made without a parent and handed to the card at the end, through fittedCard().
    auto* inside = new QWidget();
    auto* column = new QVBoxLayout(inside);
    column->setContentsMargins(0, 0, 0, 0);
    auto* trailing = new QWidget(inside);
    auto* buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    const QString key = store.key();
    // Kept by the store's key in the page, not in the row, so it survives the rebuilding of the
    // rows.
    const bool unfolded = open_.contains(key);
    // The arrow appears only when there is something to unfold; a row still being read or without
    // matches has none.
    if (isSearching && found && !found->isEmpty()) {
        buttons->addWidget(new VeltoIcon(unfolded ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                                         24, theme.mutedText(), trailing));
    }
    auto* more = new QToolButton(trailing);
    more->setIcon(VeltoIcons::pixmap(QStringLiteral("more_vert"), 20, theme.mutedText()));
    more->setAutoRaise(true);
    more->setToolTip(QStringLiteral("More"));
    more->setAccessibleName(QStringLiteral("More of ") + store.title());
    connect(more, &QToolButton::clicked, this, [this, more, store, count, canEmpty] {
        // The button's place on the screen is taken at the press and passed by value, so the menu
        // does not need the button once a redraw has replaced it.
        startTask(kStoresArea, menu(store, count, canEmpty, QRect(more->mapToGlobal(QPoint(0, 0)), more->size())));
    });
    buttons->addWidget(more);
    // The store's own colour wins; the theme's primary colour stands in when it has none.
    const QColor ink = store.color() ? QColor::fromRgba(*store.color()) : theme.scheme.primary;
    auto* head = new ListRow({.leading = new VeltoIcon(iconNameOf(store), 24, ink, inside),
                              .title = store.title(),
                              .subtitle = subtitle,
                              .trailing = trailing,
                              .onTap =
                                  [this, store, key] {
                                      // A tap opens the store when no search is on, and folds or
                                      // unfolds its matches when one is. The state is asked at the
                                      // tap, not taken from when the row was built.
                                      if (!searching()) return viewStore(store);
                                      if (open_.contains(key)) {
                                          open_.remove(key);
                                      } else {
                                          open_.insert(key);
                                      }
                                      // This replaces the row being tapped. freshContent() deletes
                                      // the old content later, so this handler can finish first.
                                      redraw();
                                  }},
                             inside);
    KitAccessible::markButton(head, true, KitAccessible::Inside::shown);
    QFont bold = head->titleLabel()->font();
    bold.setWeight(QFont::Bold);
    head->titleLabel()->setFont(bold);
    head->titleLabel()->setWordWrap(true);
    column->addWidget(head);
    // A row can be unfolded while its contacts are still being read; the tiles then come with the
    // drawing that follows the read.
    if (isSearching && unfolded && found) addMatches(column, *found, store, inside);
    return fittedCard(inside, parent);
}

// The first of the store's contacts that match the search, and a way to all of them.
void StoresPage::addMatches(QVBoxLayout* column, const QList<ContactEntry>& found, const ContactStore& store, QWidget* inside) {
    // Tiles stop at the limit and the button counts the rest: with a limit of 5, 12 matches would
    // give 5 tiles and "7 more: view all".
    for (qsizetype i = 0; i < found.size() && i < kMostMatchesShown; ++i) column->addWidget(new StoreContactTile(found.at(i), inside));
    if (found.size() <= kMostMatchesShown) return;
    auto* all = new QPushButton(QString::number(found.size() - kMostMatchesShown) + QStringLiteral(" more: view all"), inside);
    all->setFlat(true);
    connect(all, &QPushButton::clicked, this, [this, store] { viewStore(store); });
    column->addWidget(all, 0, Qt::AlignLeft);
}

// Rebuilds the whole content from the fields, for each change of the search text as well as after
// each read. The search field sits in the title bar, outside this content, so it keeps its focus
// and text while the rows are replaced. What must last from one drawing to the next has to live in
// the page, as open_ and found_ do.
void StoresPage::redraw() {
    const Theme& theme = Theme::of(this);
    QVBoxLayout* column = freshContent(content_, *frame_);
    column->addWidget(textOf(QStringLiteral("Where your contacts are kept. Tap one to look through it (while searching, to see "
                                            "its matches); its ⋮ to add a contact, compare it with another, copy it into "
                                            "another, or empty it."),
                             theme.text.bodySmall, theme.mutedText(), content_));
    // The problem stands above the rows and does not replace them, so the stores can still be used
    // after a failed read of the phone.
    if (problem_) column->addWidget(fittedCard(textOf(*problem_, theme.text.bodyMedium, theme.scheme.error, content_), content_));
    column->addWidget(textOf(QStringLiteral("On this phone"), theme.text.titleSmall, theme.scheme.primary, content_));
    // Without a count, before the first read has ended, the row shows "...". The phone's row
    // passes false, so emptying is not offered there.
    column->addWidget(row(phoneCount_, ContactStore::phoneStore(), QString(), false, content_));
    column->addWidget(textOf(QStringLiteral("Only Android says which places it keeps contacts in."), theme.text.bodySmall,
                             theme.mutedText(), content_));
    column->addWidget(textOf(QStringLiteral("In the cloud"), theme.text.titleSmall, theme.scheme.primary, content_));
    // The same test as in read(), so a cloud_ left from an earlier read is not drawn once the
    // cloud can no longer receive.
    if (stores_.canReceive(ContactStore::cloudStore(std::nullopt))) {
        if (!cloud_) {
            // Not read yet: the plain cloud store stands in, with no count and nothing to empty.
            column->addWidget(row(std::nullopt, ContactStore::cloudStore(std::nullopt), QString(), false, content_));
        } else {
            const std::optional<ContactBackup>& backup = cloud_->backup();
            const QString line = backup ? QStringLiteral("backup of ") + backup->when() : QStringLiteral("no backup yet");
            // Without a backup the count is a known 0, not an unknown one, so the row reads as an
            // empty store and not as one still loading.
            column->addWidget(row(backup ? int(backup->contacts) : 0, *cloud_, line, backup.has_value(), content_));
        }
    } else {
        column->addWidget(fittedCard(textOf(QStringLiteral("Sign in with your Velto Rorid ID to keep your contacts in Velto Rorid Cloud."),
                                      theme.text.bodyMedium, theme.scheme.onSurface, content_),
                               content_));
    }
    ContactStores* stores = &stores_;
    auto* backups = new ListRow({.leading = new VeltoIcon(QStringLiteral("history"), 24, theme.scheme.primary, content_),
                                 .title = QStringLiteral("Backups"),
                                 .subtitle = QStringLiteral("Backup Now, automatic backup, and every backup kept"),
                                 .trailing = new VeltoIcon(QStringLiteral("chevron_right"), 24, theme.mutedText(), content_),
                                 .onTap =
                                     [this, stores] {
                                         // Opened through push(), so the counts are read again
                                         // when the member comes back from the backups.
                                         push([stores](QWidget* under) { return new BackupsPage(*stores, std::nullopt, under); });
                                     }},
                                content_);
    KitAccessible::markButton(backups);
    QFont bold = backups->titleLabel()->font();
    bold.setWeight(QFont::Bold);
    backups->titleLabel()->setFont(bold);
    column->addWidget(fittedCard(backups, content_));
    // Takes up any spare height at the bottom, so the cards stay together at the top.
    column->addStretch();
}

}  // namespace velto
