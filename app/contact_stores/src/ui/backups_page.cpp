/*
 * Shows a card for backing up and a card of past backups, both rebuilt by redraw from backups_,
 * problem_ and busy_. Methods therefore change those fields first and redraw afterwards. Work that
 * waits runs as coroutines started with startTask: a button or menu choice leads to backupNow,
 * setAutomatic or action, and uploading or deleting ends in read, which fetches the list again.
 * The automatic backup's state lives in a shared object that outlasts the page, and its card
 * follows that object's changed signal.
 */
#include "contact_stores/src/ui/backups_page.h"

#include "api_client/src/service_address.h"
#include "contact_stores/src/contacts_auto_backup.h"
#include "contact_stores/src/ui/compare_page.h"
#include "contact_stores/src/ui/page_content.h"
#include "contact_stores/src/ui/store_contacts_page.h"
#include "contact_stores/src/ui/store_dialogs.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velto {

namespace {


// The host alone, without scheme or path, as the texts show it to the member.
QString serviceHost() { return QUrl(serviceBaseUrl()).host(); }

QLabel* wrapped(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.withColour(colour).applyTo(label);
    return label;
}

}  // namespace

BackupsPage::BackupsPage(ContactStores& stores, std::optional<ContactsTabs> tabs, QWidget* parent)
    : QWidget(parent), stores_(stores) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame(QStringLiteral("Backups"), this);
    auto* refresh = new BarAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { startTask(kStoresArea, read()); });
    frame_->setTitleBar(new VeltoAppBar({.title = QStringLiteral("Backups"),
                                         .actions = {refresh},
                                         .bottom = tabs ? tabs->bar(ContactsTab::backups) : nullptr},
                                        frame_));
    layout->addWidget(frame_);
    auto refreshKey = new QAction(this);
    refreshKey->setShortcut(QKeySequence::Refresh);
    connect(refreshKey, &QAction::triggered, this, [this] { startTask(kStoresArea, read()); });
    addAction(refreshKey);
    // Loaded before the first redraw, because the back-up card reads the switch and the last
    // backup time from it.
    ContactsAutoBackup::instance().load();
    redraw();
    startTask(kStoresArea, read());
}

// Used both on the card and in the question before automatic backup is turned on, so the member
// agrees to the same words in both places.
QString BackupsPage::explanation() {
    return QStringLiteral("Every contact on this phone goes up to Velto Rorid Cloud on ") + serviceHost() +
           QStringLiteral(", under your Velto Rorid ID, and is kept there for good as a new backup. Only you can see it.");
}

// The former list stays in backups_ while a new one is fetched, so a refresh keeps the rows on
// show and the progress bar appears only before the first successful read. A failure also leaves
// backups_ as it was, but the history card then shows the problem in place of the rows.
QCoro::Task<> BackupsPage::read() {
    problem_.reset();
    redraw();
    auto listing = attempt(guarded(this, stores_.backups()));
    Attempt<QList<ContactBackup>> backups = co_await listing;
    if (backups) backups_ = std::move(*backups);
    else problem_ = problemOf(backups.failure());
    redraw();
}

QCoro::Task<> BackupsPage::backupNow() {
    // Set and drawn before the upload starts, so that the button is disabled while it runs and a
    // second click cannot start another backup.
    busy_ = true;
    redraw();
    auto uploading = attempt(guarded(this, stores_.backupNow()));
    const Attempt<BackupReceipt> receipt = co_await uploading;
    // A failed upload leaves the history as it was, so the list is not read again; the button only
    // has to be enabled once more.
    if (!receipt) {
        NotificationBar::show(this, QStringLiteral("Could not back up: ") + problemOf(receipt.failure()));
        busy_ = false;
        redraw();
        co_return;
    }
    // The service holds the backup now: a read that fails after it only leaves the automatic
    // backup's record undone, and its next run makes the backup once more at most.
    auto reading = attempt(guarded(this, stores_.phone()));
    const Attempt<QList<ContactEntry>> phone = co_await reading;
    // Handing over the contacts just read lets the automatic backup record this one as made. It
    // happens only after the upload has succeeded, so a failed upload is never recorded.
    if (phone) ContactsAutoBackup::instance().made(*phone);
    else debugLine(QStringLiteral("contact stores: ") + problemOf(phone.failure()));
    // The count is the one the service reports as kept, not the number of contacts on the phone;
    // those refused before sending are told separately, and only when there are some.
    QString said = QStringLiteral("Backed up ") + CopyResult::count(int(receipt->contacts)) +
                   QStringLiteral(" to Velto Rorid Cloud");
    if (receipt->leftOut >= 1)
        said += QStringLiteral("; ") + QString::number(receipt->leftOut) +
                QStringLiteral(" with no number it takes were left out");
    NotificationBar::show(this, said + QStringLiteral("."));
    // Cleared before read, whose first redraw then brings the button back while the new list is
    // still on its way.
    busy_ = false;
    auto again = read();
    co_await std::move(again);
}

// Only turning it on asks for consent; turning it off takes effect at once.
QCoro::Task<> BackupsPage::setAutomatic(bool on) {
    if (on) {
        auto asking = guarded(
            this, veltoConfirm(this, QStringLiteral("Turn on automatic backup?"),
                               {.words = explanation() +
                                         QStringLiteral("\n\nAutomatic backup does this by itself, once a day at most, "
                                                        "when the app opens and your contacts have changed, until you "
                                                        "turn it off."),
                                .cancelLabel = QStringLiteral("Not now"),
                                .confirmLabel = QStringLiteral("Turn on")}));
        if (!co_await asking) {
            // The switch has already moved under the member's finger. Rebuilding the card sets it
            // back from the stored state, which is still off.
            redraw();
            co_return;
        }
    }
    ContactsAutoBackup::instance().setOn(on);
}

// The list is newest first, so its first entry is the one called the cloud. This is decided when
// the action runs, not when the row was drawn; with no list read, or an empty one, a backup counts
// as an ordinary one.
ContactStore BackupsPage::storeOf(const ContactBackup& backup) const {
    if (backups_ && !backups_->isEmpty() && backups_->first().id == backup.id) return ContactStore::cloudStore(backup);
    return ContactStore::backupStore(backup);
}

// The words are those given to the menu entries in backupRow, plus "view" from a tap on the row;
// an unknown word does nothing. The backup is taken by value because read may replace backups_
// while this waits.
QCoro::Task<> BackupsPage::action(QString word, ContactBackup backup) {
    const ContactStore store = storeOf(backup);
    Navigator* navigator = Navigator::of(this);
    // The route builders capture this pointer and the store by value rather than the page, so they
    // do not depend on the page still being there when they run.
    ContactStores* stores = &stores_;
    if (word == QLatin1String("view") && navigator) {
        navigator->open(PageRoute::of([stores, store] {
            return RouteRegistry::wrap([stores, store](QWidget* under) { return new StoreContactsPage(*stores, store, under); });
        }));
    } else if (word == QLatin1String("phone") && navigator) {
        navigator->open(PageRoute::of([stores, store] {
            // The phone is the first side of the comparison and the backup the second.
            return RouteRegistry::wrap(
                [stores, store](QWidget* under) { return new ComparePage(*stores, ContactStore::phoneStore(), store, under); });
        }));
    } else if (word == QLatin1String("other")) {
        auto comparing = guarded(this, ComparePage::pickAndOpen(this, store, stores_));
        co_await comparing;
    } else if (word == QLatin1String("delete")) {
        // Whether it is the newest is taken from storeOf, so the warning and the list agree.
        auto deleting = remove(backup, store.isCloud());
        co_await std::move(deleting);
    }
}

// Both texts are made from the copied backup before anything is deleted. The newest one gets an
// extra sentence, since deleting it changes which backup the app calls the cloud.
QCoro::Task<> BackupsPage::remove(ContactBackup backup, bool newest) {
    const QString stamp = ContactsBackupService::stamp(backup.createdAt);
    QString words = QStringLiteral("Its ") + CopyResult::count(int(backup.contacts)) + QStringLiteral(" are taken off ") +
                    serviceHost() + QStringLiteral(" for good. Your other backups and the contacts on this phone stay.");
    if (newest) words += QStringLiteral(" Velto Rorid Cloud becomes the backup before it.");
    auto asking = guarded(this, confirmDanger(this, QStringLiteral("Delete"), words,
                                              QStringLiteral("Delete the backup of ") + stamp + QStringLiteral("?")));
    if (!co_await asking) co_return;
    ContactStores* stores = &stores_;
    // deleteBackup yields no value, while the progress dialog is used here with a bool result; the
    // true only means that no exception came.
    auto deleting = attempt(guarded(this, withProgress<bool>(this, QStringLiteral("Deleting"),
                                                             [stores, backup](ContactStores::Progress) -> QCoro::Task<bool> {
                                                                 auto gone = stores->deleteBackup(backup);
                                                                 co_await std::move(gone);
                                                                 co_return true;
                                                             })));
    const Attempt<bool> deleted = co_await deleting;
    if (deleted) NotificationBar::show(this, QStringLiteral("Deleted the backup of ") + stamp + QStringLiteral("."));
    else NotificationBar::show(this, QStringLiteral("Could not delete it: ") + problemOf(deleted.failure()));
    // Read again after a failure as well, so the list shows what the service holds whichever way
    // the deletion ended.
    auto again = read();
    co_await std::move(again);
}

// freshContent comes first because both cards are given content_ as their parent. Widgets from an
// earlier redraw must not be kept across this call.
void BackupsPage::redraw() {
    QVBoxLayout* column = freshContent(content_, *frame_);
    column->addWidget(backUpCard(content_));
    column->addWidget(historyCard(content_));
    column->addStretch();
}

QWidget* BackupsPage::backUpCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    // Only a signed-in member's cloud takes contacts.
    const bool signedIn = stores_.canReceive(ContactStore::cloudStore(std::nullopt));
    ContactsAutoBackup& automatic = ContactsAutoBackup::instance();
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(wrapped(explanation(), theme.text.bodyMedium, theme.mutedText(), body));
    auto* now = new VeltoButton(VeltoButton::Kind::filled, busy_ ? QStringLiteral("Backing up…") : QStringLiteral("Back up now"),
                                QStringLiteral("upload"), body);
    // Needs both: signed out there is nowhere to send to, and while busy_ is set an upload is
    // already running.
    now->setEnabled(signedIn && !busy_);
    connect(now, &QPushButton::clicked, this, [this] { startTask(kStoresArea, backupNow()); });
    column->addWidget(now, 0, Qt::AlignLeft);

    auto* switchRow = new QWidget(body);
    auto* row = new QHBoxLayout(switchRow);
    row->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->addWidget(wrapped(QStringLiteral("Automatic backup"), theme.text.bodyLarge, theme.scheme.onSurface, switchRow));
    auto* subtitle = wrapped(QString(), theme.text.bodySmall, theme.mutedText(), switchRow);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(automatic.on(), switchRow);
    toggle->setAccessibleName(QStringLiteral("Automatic backup"));
    toggle->setEnabled(signedIn);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    // Updates the existing row in place instead of redrawing the page. The label and switch are
    // captured as pointers, so this must not be called after switchRow is gone.
    const auto showAutomatic = [toggle, subtitle, &automatic] {
        QString line = QStringLiteral("Once a day at most, when the app opens and your contacts have changed.");
        if (automatic.last()) line += QStringLiteral("\nLast backup: ") + ContactsBackupService::stamp(*automatic.last());
        subtitle->setText(line);
        toggle->setOn(automatic.on());
    };
    // Called before toggled is connected, so setting the initial state cannot start setAutomatic.
    showAutomatic();
    // switchRow is the context object: Qt drops the connection when a redraw deletes the row. With
    // the page as context, old connections would pile up and write to deleted widgets.
    connect(&automatic, &ContactsAutoBackup::changed, switchRow, showAutomatic);
    connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) { startTask(kStoresArea, setAutomatic(on)); });
    column->addWidget(switchRow);
    if (!signedIn)
        column->addWidget(wrapped(QStringLiteral("Sign in with your Velto Rorid ID to back up."), theme.text.bodyMedium,
                                  theme.scheme.error, body));
    return new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("contact_stores.backups.backup_now"),
                             {.icon = QStringLiteral("upload"),
                              .title = QStringLiteral("Back up"),
                              .subtitle = automatic.on() ? QStringLiteral("Automatic backup on") : QString(),
                              .body = body},
                             std::nullopt, false, parent);
}

// Four states, tested in this order: a problem hides even a list read earlier, no list yet means
// still reading, then an empty list, then the rows.
QWidget* BackupsPage::historyCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (problem_) {
        column->addWidget(wrapped(*problem_, theme.text.bodyMedium, theme.scheme.error, body));
    } else if (!backups_) {
        auto* bar = new QProgressBar(body);
        // An empty range makes Qt show a moving busy bar, as the length of the read is unknown.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        bar->setAccessibleName(QStringLiteral("Reading the backups"));
        column->addWidget(bar);
    } else if (backups_->isEmpty()) {
        column->addWidget(
            wrapped(QStringLiteral("No backups yet. Backup Now makes the first."), theme.text.bodyMedium, theme.mutedText(), body));
    } else {
        // A comparison needs two backups; with one, the button is left out.
        if (backups_->size() >= 2) {
            auto* compare = new QPushButton(VeltoIcons::pixmap(QStringLiteral("swap_horiz"), 18, theme.scheme.primary),
                                            QStringLiteral("Compare the last two backups"), body);
            compare->setFlat(true);
            // Copied now, because the click comes later and backups_ may have been replaced by
            // then.
            const ContactBackup newest = backups_->at(0);
            const ContactBackup before = backups_->at(1);
            connect(compare, &QPushButton::clicked, this, [this, newest, before] {
                Navigator* navigator = Navigator::of(this);
                if (!navigator) return;
                ContactStores* stores = &stores_;
                navigator->open(PageRoute::of([stores, newest, before] {
                    return RouteRegistry::wrap([stores, newest, before](QWidget* under) {
                        // The older backup is the first side and the newest the second, so
                        // contacts found only on the second side are those added since.
                        return new ComparePage(*stores, ContactStore::backupStore(before), ContactStore::cloudStore(newest),
                                               under);
                    });
                }));
            });
            column->addWidget(compare, 0, Qt::AlignLeft);
        }
        // Position 0 is the newest, which gets the cloud icon and the extra words in its row.
        for (qsizetype i = 0; i < backups_->size(); ++i) column->addWidget(backupRow(backups_->at(i), i == 0, body));
    }
    QString subtitle;
    // Left empty until a list has been read, so "0 backups" appears only when the service really
    // returned none.
    if (backups_) {
        const qsizetype n = backups_->size();
        subtitle = QString::number(n) + (n == 1 ? QStringLiteral(" backup") : QStringLiteral(" backups"));
    }
    return new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("contact_stores.backups.history"),
                             {.icon = QStringLiteral("history"),
                              .title = QStringLiteral("Backup history"),
                              .subtitle = subtitle,
                              .body = body},
                             std::nullopt, false, parent);
}

// The row and its menu handler each hold their own copy of the backup, so the reference passed in
// need not outlive this call.
QWidget* BackupsPage::backupRow(const ContactBackup& backup, bool newest, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    QStringList parts{CopyResult::count(int(backup.contacts)),
                      backup.automatic ? QStringLiteral("automatic") : QStringLiteral("by you")};
    if (newest) parts << QStringLiteral("Velto Rorid Cloud now");
    auto* more = new QToolButton(parent);
    more->setIcon(VeltoIcons::pixmap(QStringLiteral("more_vert"), 20, theme.mutedText()));
    more->setToolTip(QStringLiteral("More"));
    more->setAccessibleName(QStringLiteral("More"));
    more->setAutoRaise(true);
    const QString stamp = ContactsBackupService::stamp(backup.createdAt);
    auto* row = new ListRow({.leading = new VeltoIcon(newest ? QStringLiteral("cloud_done") : QStringLiteral("history"), 24,
                                                      theme.scheme.primary, parent),
                             .title = stamp,
                             .subtitle = parts.join(QStringLiteral(" · ")),
                             .trailing = more,
                             .onTap = [this, backup] { startTask(kStoresArea, action(QStringLiteral("view"), backup)); }},
                            parent);
    KitAccessible::markButton(row, true, KitAccessible::Inside::shown);
    QFont semiBold = row->titleLabel()->font();
    semiBold.setWeight(QFont::DemiBold);
    row->titleLabel()->setFont(semiBold);
    connect(more, &QToolButton::clicked, this, [this, more, backup] {
        // Looked up at the click rather than captured, so the menu takes the theme in force when
        // it opens.
        const Theme& theme = Theme::of(this);
        const QColor ink = theme.scheme.primary;
        std::vector<VeltoPopupEntry> entries{
            veltoIconMenuItem(QStringLiteral("contacts"), ink, QStringLiteral("View contacts"), QStringLiteral("view")),
            veltoIconMenuItem(QStringLiteral("phone"), ink, QStringLiteral("Compare with this phone"), QStringLiteral("phone")),
            veltoIconMenuItem(QStringLiteral("swap_horiz"), ink, QStringLiteral("Compare with..."), QStringLiteral("other")),
            veltoIconMenuItem(QStringLiteral("delete_outline"), theme.scheme.error, QStringLiteral("Delete this backup..."),
                              QStringLiteral("delete"), true),
        };
        // The button's rectangle in screen coordinates, the place the menu opens at.
        const QRect at(more->mapToGlobal(QPoint(0, 0)), more->size());
        // The lambda captures nothing and takes what it needs as parameters. Parameters are moved
        // or copied into the coroutine's frame, while captures would die with the temporary lambda
        // at the end of this statement, before the menu is answered.
        startTask(kStoresArea, [](BackupsPage* page, QRect at, std::vector<VeltoPopupEntry> entries, ContactBackup backup) -> QCoro::Task<> {
            auto choosing = guarded(page, veltoMenu<QString>(page, at, std::move(entries), {.fromRight = true}));
            const std::optional<QString> word = co_await choosing;
            // The menu was closed without a choice.
            if (!word) co_return;
            auto acting = guarded(page, page->action(*word, backup));
            co_await acting;
        }(this, at, std::move(entries), backup));
    });
    return row;
}

}  // namespace velto
