/*
 * Draws contacts as fixed-height rows and feeds those rows from the contacts cache. The cache list
 * reads entries in load(), keeps them filtered and ordered in entries_, and show() passes the ones
 * matching the search text to the inner row list, whose model the painting delegate reads by row.
 * A change of the cache's index starts another load, while a change of the search text only
 * filters again. A tap goes to the given callback or, without one, to the contact page hook. The
 * single tile shows the same initials, name and numbers outside any list.
 */
#include "contact_stores/src/ui/contact_entry_list.h"

#include "device/src/contacts_cache.h"
#include "device/src/contacts_unavailable.h"
#include "device/src/phone_normalizer.h"
#include "device/src/search_terms.h"
#include "device/src/shown_contact_name.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/list_view.h"
#include "toolkit/src/ui/painting_delegate.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/kit_accessible.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

constexpr int kInset = 16;
constexpr int kAvatar = 40;

// The save and restore pair keeps the bold font, pen and brush from leaking out: paintEntry
// derives its title font from painter.font() right after this call.
void paintInitials(QPainter& painter, const QRect& disc, const QString& initials, const Theme& theme) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primaryContainer.value_or(theme.scheme.primary));
    painter.drawEllipse(disc);
    QFont font = painter.font();
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary));
    painter.drawText(disc, Qt::AlignCenter, initials);
    painter.restore();
}

// Lays the row out from its left edge. In a box 300 wide starting at 0, the disc covers 16 to 55,
// the text starts at 55 + 16 = 71, and its width is 299 - 16 - 71 = 212. QRect::right() is the
// last pixel inside, hence 55 and 299.
void paintEntry(const RowPaint& paint, const ContactEntry& entry) {
    QPainter& painter = paint.painter;
    const QRect box = paint.rect;
    const QRect disc(box.left() + kInset, box.center().y() - kAvatar / 2, kAvatar, kAvatar);
    paintInitials(painter, disc, entry.initials(), paint.theme);
    const int left = disc.right() + kInset;
    // A row too narrow for any text would give a negative width, so it stops at 0.
    const int width = std::max(0, box.right() - kInset - left);
    QFont title = painter.font();
    title.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics lineMetrics(painter.font());
    // The two text lines are centred as one block: half of their joint height goes above the
    // middle of the row.
    const int top = box.center().y() - (titleMetrics.height() + lineMetrics.height()) / 2;
    painter.setFont(title);
    painter.setPen(paint.theme.scheme.onSurface);
    painter.drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(shownContactName(entry), Qt::ElideRight, width));
    QFont line = title;
    line.setWeight(QFont::Normal);
    painter.setFont(line);
    painter.setPen(paint.theme.mutedText());
    painter.drawText(QRect(left, top + titleMetrics.height(), width, lineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     lineMetrics.elidedText(shownNumbers(entry), Qt::ElideRight, width));
}

// The leading picture of a tile.
class InitialsDisc : public QWidget {
public:
    InitialsDisc(QString initials, QWidget* parent) : QWidget(parent), initials_(std::move(initials)) {
        setFixedSize(kAvatar, kAvatar);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintInitials(painter, rect(), initials_, Theme::of(this));
    }

private:
    QString initials_;
};

bool keepsNumbers(const ContactEntry& entry) { return !entry.numbers.isEmpty(); }

}  // namespace

QString shownNumbers(const ContactEntry& entry) {
    QStringList shown;
    for (const QString& number : entry.numbers) shown.append(displayPhone(number));
    return shown.join(QStringLiteral(", "));
}

// --- the plain rows ------------------------------------------------------------------------

ContactEntryList::ContactEntryList(QWidget* parent)
    : QWidget(parent),
      model_({.key = [](const ContactEntry& entry) { return entry.id; },
              .text = [](const ContactEntry& entry) { return shownContactName(entry); }}) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = new ListView(this);
    view_->setAccessibleName(QStringLiteral("Contacts"));
    view_->setModel(&model_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets the view measure one row and reuse the result, which holds because the delegate answers
    // kRowHeight for every index. Rows of differing heights would need this turned off.
    view_->setUniformItemSizes(true);
    view_->setMouseTracking(true);
    QPalette colours = view_->palette();
    colours.setColor(QPalette::Base, theme.scheme.surface);
    view_->setPalette(colours);
    // A view does not own its delegate, so the delegate is made a child of view_. It looks the
    // entry up at paint time, so a new snapshot needs no change here.
    view_->setItemDelegate(new PaintingDelegate(
        [this](const RowPaint& paint) { paintEntry(paint, model_.at(paint.index.row())); },
        [](const QModelIndex&, int) { return kRowHeight; }, view_));
    const auto tapped = [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // A copy, so the entry stays valid even if the callback replaces the rows through
        // setEntries.
        const ContactEntry entry = model_.at(index.row());
        if (onTap_) {
            onTap_(entry);
        } else {
            openPage(this, entry);
        }
    };
    connect(view_, &QListView::clicked, this, tapped);
    connect(view_, &QListView::activated, this, tapped);
    column->addWidget(view_);
}

// The hook is looked up on each call, so it has to be set before the list is made; a list already
// built does not switch.
QWidget* ContactEntryList::forCache(ContactListParts parts, QWidget* parent) {
    if (hooks.deviceList) return hooks.deviceList(std::move(parts), parent);
    return new CacheContactsList(std::move(parts), parent);
}

// Without the hook a tap does nothing. The hook takes its entry by value, so the page's task does
// not depend on the caller's reference after this returns.
void ContactEntryList::openPage(QWidget* context, const ContactEntry& entry) {
    if (!hooks.contactPage) return;
    startTask(QStringLiteral("contacts"), hooks.contactPage(context, entry));
}

// Replaces all the rows at once; the model tells entries apart by their id.
void ContactEntryList::setEntries(const QList<ContactEntry>& entries) {
    model_.setSnapshot(std::vector<ContactEntry>(entries.begin(), entries.end()));
}

// --- the list over the cache ---------------------------------------------------------------

CacheContactsList::CacheContactsList(ContactListParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)) {
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = flushColumn(this);
    // Adding the header to the layout makes this list its parent, and a change of parent hides a
    // widget, as happens to one that came out of takeHeader. It is therefore shown explicitly.
    if (parts_.header) {
        column->addWidget(parts_.header);
        parts_.header->show();
    }
    // A controller passed in stays with its owner. The QPointer turns null if that owner destroys
    // it, and show() then lists everything.
    search_ = parts_.search;
    if (!search_) {
        ownSearch_ = new TextController(QString(), this);
        search_ = ownSearch_;
        auto* field = new VeltoSearchField(ownSearch_, parts_.hint, this);
        column->addWidget(field);
    }
    if (!parts_.section.isEmpty()) {
        section_ = new QLabel(parts_.section, this);
        section_->setContentsMargins(kInset, theme.metrics.spacing.m, kInset, theme.metrics.spacing.s);
        theme.text.titleSmall.withColour(theme.scheme.primary).applyTo(section_);
        column->addWidget(section_);
    }
    // The message and its button start hidden; load() alone brings them up, and hides them again
    // when it starts.
    problem_ = new QLabel(this);
    problem_->setWordWrap(true);
    problem_->setAlignment(Qt::AlignCenter);
    problem_->setContentsMargins(kInset, kInset, kInset, 0);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(problem_);
    problem_->hide();
    column->addWidget(problem_);
    again_ = new QPushButton(QStringLiteral("Try again"), this);
    again_->hide();
    connect(again_, &QPushButton::clicked, this, [this] { startTask(QStringLiteral("contacts"), load()); });
    column->addWidget(again_, 0, Qt::AlignHCenter);
    list_ = new ContactEntryList(this);
    if (parts_.onTap) list_->setOnTap(parts_.onTap);
    column->addWidget(list_, 1);
    // Typing filters entries_ again without reading the cache. This is connected after list_
    // exists, since show() writes to it.
    connect(search_, &TextController::changed, this, &CacheContactsList::show);
    // Without a cache nothing is ever loaded and the list stays empty. load() uses the pointer
    // unchecked, and "Try again", its other caller, stays hidden because no load has failed.
    if (parts_.cache) {
        connect(&parts_.cache->indexChanges(), &Listenable::changed, this,
                [this] { startTask(QStringLiteral("contacts"), load()); });
        startTask(QStringLiteral("contacts"), load());
    }
}

// Clearing the parent takes the header out of this widget's children, so it is not destroyed with
// them, and the caller has to own it from then on. A second call returns null.
QWidget* CacheContactsList::takeHeader() {
    QWidget* header = parts_.header;
    parts_.header = nullptr;
    if (header) header->setParent(nullptr);
    return header;
}

QCoro::Task<> CacheContactsList::load() {
    problem_->hide();
    again_->hide();
    try {
        auto loading = guarded(this, parts_.cache->load(parts_.countryCode));
        const SharedContactsIndex index = co_await loading;
        // A null index counts as no contacts, not as a failure.
        entries_ = index ? index->entries() : QList<ContactEntry>();
        if (parts_.hideWithoutNumbers) {
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                          [](const ContactEntry& entry) { return !keepsNumbers(entry); }),
                           entries_.end());
        }
        if (parts_.order) {
            // The order function answers negative, zero or positive, and the sort needs "comes
            // before", hence the test for below zero. Entries that compare as 0 keep the order the
            // cache gave them.
            std::stable_sort(entries_.begin(), entries_.end(),
                             [order = parts_.order](const ContactEntry& a, const ContactEntry& b) { return order(a, b) < 0; });
        }
        show();
    } catch (const ContactsUnavailable& failure) {
        // The rows are emptied before the reason appears, so contacts from an earlier read do not
        // stand under a message saying they could not be read.
        entries_.clear();
        show();
        problem_->setText(failure.message());
        problem_->show();
        again_->show();
    } catch (const std::exception& failure) {
        entries_.clear();
        show();
        problem_->setText(QString::fromUtf8(failure.what()));
        problem_->show();
        again_->show();
    }
}

// Within this class the name hides QWidget::show(): a bare show() filters the rows and does not
// make the widget visible. The calls on problem_ and again_ are still the widget's own.
void CacheContactsList::show() {
    const SearchTerms terms(search_ ? search_->text() : QString());
    // Text that yields no search terms means no filter, so the whole list is shown.
    if (terms.terms().isEmpty()) {
        list_->setEntries(entries_);
        return;
    }
    QList<ContactEntry> shown;
    for (const ContactEntry& entry : entries_) {
        // The search looks at the stored name and numbers, not at the formatted text the row
        // paints.
        if (terms.matches({entry.name}, entry.numbers)) shown.append(entry);
    }
    list_->setEntries(shown);
}

// --- one tile ------------------------------------------------------------------------------

StoreContactTile::StoreContactTile(ContactEntry entry, QWidget* parent) : QWidget(parent), entry_(std::move(entry)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new ListRow({.leading = new InitialsDisc(entry_.initials(), this),
                             .title = shownContactName(entry_),
                             .subtitle = shownNumbers(entry_),
                             .onTap = [this] { ContactEntryList::openPage(this, entry_); }},
                            this);
    // The row is announced as a button only if the page hook is set when the tile is made. The tap
    // itself checks the hook again in openPage.
    if (ContactEntryList::hooks.contactPage) KitAccessible::markButton(row);
    layout->addWidget(row);
}

}  // namespace velto
