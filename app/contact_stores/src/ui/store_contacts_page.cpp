/*
 * Shows the contacts of one store as a searchable list. The constructor builds the message, the
 * spinner, the count line and the list together, then starts read(), which fills contacts_ or
 * problem_ and calls redraw(). From then on redraw() alone decides what is visible, from those two
 * fields and the search text. The two bar actions run as tasks of their own and leave contacts_
 * untouched.
 */
#include "contact_stores/src/ui/store_contacts_page.h"

#include "contact_stores/src/store_matches.h"
#include "contact_stores/src/ui/compare_page.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "contact_stores/src/ui/page_content.h"
#include "contact_stores/src/ui/store_dialogs.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/list_view.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/page_frame.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {


}  // namespace

StoreContactsPage::StoreContactsPage(ContactStores& stores, ContactStore store, QWidget* parent)
    : QWidget(parent), stores_(stores), store_(std::move(store)) {
    const Theme& theme = Theme::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = new TextController(QString(), this);
    // The parameter was moved into store_, so the title has to come from the member.
    frame_ = new PageFrame(store_.title(), this);
    frame_->setFillsHeight(true);
    auto* compare = new BarAction(QStringLiteral("swap_horiz"), QStringLiteral("Compare with..."), [this] {
        startTask(kStoresArea, ComparePage::pickAndOpen(this, store_, stores_));
    });
    copy_ = new BarAction(QStringLiteral("content_copy"), QStringLiteral("Copy to..."),
                          [this] { startTask(kStoresArea, copy()); });
    frame_->setTitleBar(new VeltoAppBar({.title = store_.title(),
                                         .below = new VeltoSearchField(search_, QStringLiteral("Search"), frame_),
                                         .actions = {compare, copy_}},
                                        frame_));
    // Message, spinner and list share the frame's body with a stretch of 1 each, so the one
    // redraw() leaves visible takes the free height.
    message_ = new QLabel(frame_->body());
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(message_);
    frame_->bodyLayout()->addWidget(message_, 1);
    spinner_ = new BusySpinner(32, 3, theme.scheme.primary, frame_->body());
    frame_->bodyLayout()->addWidget(spinner_, 1, Qt::AlignCenter);
    header_ = new QLabel(frame_->body());
    const StyleMetrics& metrics = theme.metrics;
    header_->setContentsMargins(metrics.spacing.l, metrics.spacing.s, metrics.spacing.l, metrics.spacing.xs);
    theme.text.labelLarge.withColour(theme.mutedText()).applyTo(header_);
    frame_->bodyLayout()->addWidget(header_);
    list_ = new ContactEntryList(frame_->body());
    frame_->bodyLayout()->addWidget(list_, 1);
    layout->addWidget(frame_);
    connect(search_, &TextController::changed, this, &StoreContactsPage::redraw);
    // Kept last: read() runs up to its first wait at once, and the redraw() in it uses the widgets
    // made above.
    startTask(kStoresArea, read());
}

QString StoreContactsPage::header(int shown, int all) {
    if (shown == all) return CopyResult::count(all);
    return QString::number(shown) + QStringLiteral(" of ") + CopyResult::count(all);
}

QCoro::Task<> StoreContactsPage::read() {
    problem_.reset();
    redraw();
    auto loading = attempt(guarded(this, stores_.load(store_)));
    // The failure arrives as a value, not a throw, so both outcomes reach the redraw() at the end.
    Attempt<QList<ContactEntry>> contacts = co_await loading;
    if (contacts) {
        // Sorted once here, so a change of the search text only has to filter the list again.
        ContactEntry::sortForDisplay(*contacts);
        contacts_ = std::move(*contacts);
    } else {
        problem_ = problemOf(contacts.failure());
    }
    redraw();
}

QCoro::Task<> StoreContactsPage::copy() {
    // Nothing is read again afterwards: the copy dialog leaves this store out of its targets, so a
    // copy adds nobody to the list shown here.
    auto copying = guarded(this, copyWithDialogs(this, store_, stores_));
    co_await copying;
}

void StoreContactsPage::redraw() {
    copy_->setEnabled(contacts_ && !contacts_->isEmpty());
    const bool listed = !problem_ && contacts_ && !contacts_->isEmpty();
    // Reading shows the spinner, a failure or an empty store shows the message, and a store with
    // contacts shows the count and the list.
    spinner_->setVisible(!problem_ && !contacts_);
    message_->setVisible(!listed && (problem_ || contacts_));
    header_->setVisible(listed);
    list_->setVisible(listed);
    if (problem_) {
        message_->setText(*problem_);
    } else if (contacts_->isEmpty()) {
        message_->setText(QStringLiteral("No contacts are kept here."));
    }
    if (!listed) return;
    // A search that matches nobody still counts as listed: the list is emptied and the header
    // reads "0 of 120 contacts".
    const QList<ContactEntry> shown = storeMatches(*contacts_, search_->text());
    header_->setText(header(int(shown.size()), int(contacts_->size())));
    list_->setEntries(shown);
}

}  // namespace velto
