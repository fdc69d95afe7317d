/*
 * Lists contacts that share a number, grouped in cards, and lets the member delete single ones
 * from the phone. find() reads the cache and leaves either groups_ or problem_ behind, and
 * redraw() rebuilds the content from those two. remove() asks, deletes, drops the entry from the
 * cache and runs find() again, so the cards follow from a new read instead of being edited in
 * place. The work runs as tasks, and the page is redrawn between their steps.
 */
#include "contact_stores/src/ui/duplicates_page.h"

#include "contact_stores/src/duplicate_groups.h"
#include "contact_stores/src/ui/page_content.h"
#include "contact_stores/src/ui/store_dialogs.h"
#include "contacts_write/src/vcard_contacts_writer.h"
#include "device/src/contacts_cache.h"
#include "device/src/phone_normalizer.h"
#include "device/src/shown_contact_name.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {


QLabel* centred(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(label);
    return label;
}

}  // namespace

DuplicatesPage::DuplicatesPage(ContactsCache& cache, QString countryCode, ContactsTabs tabs, QWidget* parent)
    : QWidget(parent), cache_(cache), countryCode_(std::move(countryCode)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame(QStringLiteral("Duplicates"), this);
    frame_->setTitleBar(
        new VeltoAppBar({.title = QStringLiteral("Duplicates"), .bottom = tabs.bar(ContactsTab::duplicates)}, frame_));
    layout->addWidget(frame_);
    // Nothing has been read yet, so this first drawing shows the spinner.
    redraw();
    startTask(kStoresArea, find());
}

// Clears the last problem but keeps the last groups. A search after a deletion therefore leaves
// the old cards up until the new result is in, and the spinner appears only while no read has ever
// succeeded.
QCoro::Task<> DuplicatesPage::find() {
    problem_.reset();
    redraw();
    auto reading = attempt(guarded(this, cache_.contacts()));
    const Attempt<QList<ContactEntry>> contacts = co_await reading;
    if (contacts) groups_ = duplicateGroups(*contacts, countryCode_);
    // Without contacts there is nothing to wait for: the page says why and offers another go.
    else problem_ = problemOf(contacts.failure());
    redraw();
}

// Takes the entry by value: the coroutine keeps its own copy while it waits, and the card the tap
// came from may be rebuilt in the meantime.
QCoro::Task<> DuplicatesPage::remove(ContactEntry entry) {
    const QString name = shownContactName(entry);
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Delete ") + name + QStringLiteral("?"),
                                             {.words = QStringLiteral("This contact is taken out of the phone's address book."),
                                              .cancelLabel = QStringLiteral("Keep"),
                                              .confirmLabel = QStringLiteral("Delete"),
                                              .destructive = true}));
    if (!co_await asking) co_return;
    // Lives in the coroutine's frame, so the writer is still there while the deletion started from
    // it is awaited.
    const VCardContactsWriter writer;
    auto deleting = guarded(this, writer.deleteContact(entry.id));
    const bool deleted = co_await deleting;
    // On failure neither the cache nor the cards are touched, so the contact stays listed and can
    // be tried again.
    if (!deleted) {
        NotificationBar::show(this, QStringLiteral("That contact could not be deleted."));
        co_return;
    }
    // The cache drops the entry only once the deletion has succeeded, and before find() reads the
    // contacts again.
    cache_.forget(entry.id);
    auto again = find();
    co_await std::move(again);
}

void DuplicatesPage::redraw() {
    // Comes first, because every widget below is made as a child of content_.
    QVBoxLayout* column = freshContent(content_, *frame_, 1);
    // The order of the checks matters: groups_ may still hold an earlier result when a later read
    // fails, and the problem has to win over it. An unset groups_ means not read yet, an empty one
    // means read without finding duplicates.
    if (problem_) {
        column->addStretch();
        column->addWidget(centred(*problem_, content_));
        auto* again = new QPushButton(QStringLiteral("Try again"), content_);
        connect(again, &QPushButton::clicked, this, [this] { startTask(kStoresArea, find()); });
        column->addWidget(again, 0, Qt::AlignHCenter);
        column->addStretch();
    } else if (!groups_) {
        column->addStretch();
        auto* spinner = new BusySpinner(32, 3, Theme::of(this).scheme.primary, content_);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        column->addStretch();
    } else if (groups_->isEmpty()) {
        column->addStretch();
        column->addWidget(centred(QStringLiteral("No two contacts share a number."), content_));
        column->addStretch();
    } else {
        for (const QList<ContactEntry>& group : *groups_) column->addWidget(groupCard(group, content_));
        column->addStretch();
    }
}

// The group must not be empty, since first() is called on it unchecked; redraw() passes groups as
// duplicateGroups made them.
QWidget* DuplicatesPage::groupCard(const QList<ContactEntry>& group, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* inside = new QWidget();
    auto* rows = new QVBoxLayout(inside);
    rows->setContentsMargins(0, 0, 0, 0);
    const ContactEntry& first = group.first();
    auto* number = new QLabel(first.numbers.isEmpty() ? QString() : displayPhone(first.numbers.first()), inside);
    theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(number);
    rows->addWidget(number);
    for (const ContactEntry& entry : group) {
        auto* row = new QHBoxLayout();
        auto* name = new QLabel(shownContactName(entry), inside);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(name);
        // A label normally claims the width of its text. Ignoring that lets a long name give way,
        // so the Delete button keeps its place in a narrow card.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        auto* remove = new QPushButton(VeltoIcons::pixmap(QStringLiteral("delete_outline"), 18, theme.scheme.error),
                                       QStringLiteral("Delete"), inside);
        remove->setFlat(true);
        // The buttons all read "Delete", so the spoken name adds the contact to tell them apart.
        remove->setAccessibleName(QStringLiteral("Delete ") + shownContactName(entry));
        // The entry is captured by value, as the group belongs to groups_, which the next find()
        // replaces. The local button hides the method of the same name, hence this->remove.
        connect(remove, &QPushButton::clicked, this, [this, entry] { startTask(kStoresArea, this->remove(entry)); });
        row->addWidget(remove);
        rows->addLayout(row);
    }
    const int m = theme.metrics.spacing.l;
    return new VeltoCard(inside, QMargins(m, m, m, m), QMargins(0, 0, 0, theme.metrics.spacing.m), parent);
}

}  // namespace velto
