/*
 * Loads contacts from a cache and shows them as a searchable section that folds, with a spinner or
 * an error in its place while there is nothing to show. Loading, typing, folding and trying again
 * change a piece of state and then call redraw(), which works out what is visible from the
 * contacts, the error, the query and the fold. Filtering yields indices into the loaded contacts;
 * the shown list is built from those, and the model keeps bare pointers into the shown list. Rows
 * are painted straight from these pointers, so the shown list must outlive the model's use of it.
 * Taps and holds go back through the model to the contact and start a task owned by the list.
 */
#include "device_contacts/src/ui/device_contacts_list.h"

#include "device/src/contacts_cache.h"
#include "device/src/contacts_unavailable.h"
#include "device/src/phone_normalizer.h"
#include "device/src/search_terms.h"
#include "device/src/shown_contact_name.h"
#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/ui/contact_avatar.h"
#include "device_contacts/src/ui/contact_row_tile.h"
#include "device_contacts/src/ui/device_contact_page.h"
#include "device_contacts/src/ui/phone_number_menu.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_view.h"
#include "toolkit/src/ui/painting_delegate.h"
#include "toolkit/src/ui/show_or_hide.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_arrow.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/kept_picture.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

// The label given to each task this list starts.
const QString kArea = QStringLiteral("contacts list");
// Half the avatar's width: the disc is 40 across, and the initials are drawn at 0.8 of this, 16
// pixels.
constexpr int kRowAvatarRadius = 20;
constexpr int kChevron = 20;
constexpr int kSpinner = 32;

// The number a row shows and the hold menu acts on. A contact without numbers gives nullopt, so
// its row has an empty second text and a hold on it does nothing.
std::optional<QString> firstNumber(const ContactEntry& contact) {
    if (contact.numbers.isEmpty()) return std::nullopt;
    return contact.numbers.first();
}

// What a screen reader reads for a row: the shown name and the shown number.
QString rowName(const ContactEntry& contact) {
    const std::optional<QString> number = firstNumber(contact);
    return number ? shownContactName(contact) + QStringLiteral(", ") + displayPhone(*number) : shownContactName(contact);
}

// Draws the photo cropped to the disc, or the initials when there is no photo, its bytes are
// empty, or they do not decode (fromData then gives a null image).
void paintAvatar(QPainter& painter, const QRect& disc, const ContactEntry& contact, const std::optional<ContactColour>& colour,
                 Brightness brightness, const Theme& theme, const QWidget* where) {
    // Both ways out restore the painter; otherwise the round clip of a photo would also cut off
    // the chevron and the words painted after it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage photo = contact.photo && !contact.photo->isEmpty() ? QImage::fromData(*contact.photo) : QImage();
    if (!photo.isNull()) {
        QPainterPath circle;
        circle.addEllipse(QRectF(disc));
        painter.setClipPath(circle);
        // The photo is scaled to cover the disc and centred, and the clip drops what sticks out.
        // An 80 by 40 photo on a 40 by 40 disc stays 80 wide and starts at (40 - 80) / 2 = -20,
        // losing 20 on each side.
        const QImage fitted = photo.scaled(disc.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(disc.left() + (disc.width() - fitted.width()) / 2, disc.top() + (disc.height() - fitted.height()) / 2,
                          fitted);
        painter.restore();
        return;
    }
    // Initials on a disc look the same for every row of the same initials and colours: each is
    // drawn once and kept.
    const ColorScheme& s = theme.scheme;
    const QColor fill = colour ? colour->tint(brightness) : s.primaryContainer.value_or(s.primary);
    const QColor ink = colour ? colour->ink(brightness) : s.onPrimaryContainer.value_or(s.onPrimary);
    QFont font = theme.text.bodyLarge.fontFor(where);
    font.setPixelSize(qRound(0.8 * kRowAvatarRadius));
    // The weight has to be set before the key below is made, since font.key() is what tells bold
    // initials from regular ones.
    if (colour) font.setWeight(QFont::Bold);
    const QString initials = initialsOf(contact.name);
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The key names what the drawing depends on: initials, font, both colours, width and pixel
    // ratio. Anything new that the drawing reads must be added here, or rows would share a picture
    // that is wrong for some of them. The height is left out because the disc is square.
    const QString key = QStringLiteral("velto-contact-initials:%1:%2:%3:%4:%5@%6")
                            .arg(initials, font.key())
                            .arg(fill.rgba(), 0, 16)
                            .arg(ink.rgba(), 0, 16)
                            .arg(disc.width())
                            .arg(ratio);
    // The picture is drawn from its own origin, not at the row's position, so that one kept
    // picture fits every row that shares the key.
    painter.drawPixmap(disc.topLeft(), keptPicture(key, disc.size(), ratio, [&](QPainter& p) {
        QPainterPath shape;
        shape.addEllipse(QRectF(0, 0, disc.width(), disc.height()));
        p.fillPath(shape, fill);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRect(QPoint(), disc.size()), Qt::AlignCenter, initials);
    }));
    painter.restore();
}

// One contact row, laid out as a contact row tile: avatar, name in the contact's ink, the first
// number, and a chevron, inset from the sides of the list.
void paintRow(const RowPaint& paint, const ContactEntry& contact, const QWidget* where) {
    QPainter& painter = paint.painter;
    const Theme& theme = paint.theme;
    const Brightness brightness = theme.isDark() ? Brightness::dark : Brightness::light;
    // The colour is looked up by contact id at each paint and is not held in the model, so a
    // changed colour needs only a repaint.
    const std::optional<ContactColour> colour = ContactColours::instance().of(contact.id);
    const int inset = theme.metrics.spacing.l;
    const std::optional<QString> number = firstNumber(contact);
    const ContactRowWords words{shownContactName(contact), colour ? std::optional<QColor>(colour->ink(brightness)) : std::nullopt,
                                number ? displayPhone(*number) : QString()};
    const ContactRowLook look;
    // The geometry and the painting of the words take the same words and look; giving them
    // different ones would place text by the measure of another text.
    const ContactRowGeometry at =
        contactRowGeometry(paint.rect.adjusted(inset, 0, -inset, 0), QSize(2 * kRowAvatarRadius, 2 * kRowAvatarRadius),
                           QSize(kChevron, kChevron), words, look, where);
    paintAvatar(painter, at.avatar, contact, colour, brightness, theme, where);
    painter.drawPixmap(at.trailing.topLeft(), VeltoIcons::pixmap(QStringLiteral("chevron_right"), kChevron, theme.mutedText(),
                                                                 painter.device()->devicePixelRatioF()));
    paintContactRowWords(painter, at, words, look, where);
}

}  // namespace

// The rows' view: a right click, the menu key and Shift+F10 are the press and hold.
class ContactsListView : public ListView {
public:
    ContactsListView(std::function<void(const QModelIndex&)> hold, QWidget* parent)
        : ListView(parent), hold_(std::move(hold)) {}

protected:
    // A mouse click acts on the row under the pointer, a request from the keyboard on the current
    // row. The event is accepted even where there is no row, so it does not travel on to a parent;
    // the hold callback gets valid indexes only.
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
        event->accept();
        if (index.isValid()) hold_(index);
    }
    // A row chosen through a screen reader's selection becomes the one the keys act on.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
        // The base class handles the change first. The current row is then moved with NoUpdate,
        // which leaves the selection as it is, so this handler is not set off again by its own
        // change.
        ListView::selectionChanged(selected, deselected);
        const QModelIndexList rows = selected.indexes();
        if (rows.size() == 1 && rows.first() != currentIndex())
            selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // F10 counts only with Shift as its sole modifier; other combinations go to the base view
        // like any other key.
        const bool menuKey = event->key() == Qt::Key_Menu ||
                             (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
        if (!menuKey) return ListView::keyPressEvent(event);
        event->accept();
        if (currentIndex().isValid()) hold_(currentIndex());
    }

private:
    std::function<void(const QModelIndex&)> hold_;
};

// The section's header: a person icon, the bold title, the count and the fold arrow; announced
// as a button that says whether the section is expanded.
class SectionHeader : public TapBand {
public:
    SectionHeader(const QString& title, std::function<void()> tap, QWidget* parent) : TapBand(std::move(tap), parent) {
        const Theme& theme = Theme::of(parent);
        const QColor colour = theme.mutedText();
        KitAccessible::markButton(this, true, KitAccessible::Inside::hidden);
        setAccessibleName(title);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.metrics.padding.panelHeader);
        row->setSpacing(theme.metrics.spacing.m);
        row->addWidget(new VeltoIcon(QStringLiteral("person_outline"), theme.metrics.spacing.xl, colour, this));
        auto* name = new QLabel(title, this);
        name->setTextFormat(Qt::PlainText);
        theme.text.titleMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(name);
        row->addWidget(name, 1);
        count_ = new QLabel(this);
        theme.text.labelLarge.withColour(colour).applyTo(count_);
        row->addWidget(count_);
        arrow_ = new VeltoFoldArrow(true, 34, this);
        row->addWidget(arrow_);
    }
    // Sets the count, the arrow and the spoken state together so that they agree. Declaring this
    // overload hides QWidget::show() for callers that hold a SectionHeader pointer.
    void show(int count, bool open) {
        count_->setText(QString::number(count));
        arrow_->setOpen(open);
        setAccessibleDescription(open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    }

private:
    QLabel* count_ = nullptr;
    VeltoFoldArrow* arrow_ = nullptr;
};

// Entry i of both vectors belongs to contacts[i], so the keys are valid only for the very list
// they were made from. The parts are joined by line breaks so that a term cannot match across two
// of them: the numbers 12 and 34 give "12\n34", in which "23" is not found.
ContactSearchKeys ContactSearchKeys::of(const QList<ContactEntry>& contacts) {
    ContactSearchKeys keys;
    keys.texts.reserve(size_t(contacts.size()));
    keys.digits.reserve(size_t(contacts.size()));
    for (const ContactEntry& contact : contacts) {
        QStringList texts{contact.name};
        texts.append(contact.numbers);
        keys.texts.push_back(texts.join(QLatin1Char('\n')).toCaseFolded());
        QStringList digits;
        for (const QString& number : contact.numbers)
            if (QString only = PhoneNormalizer::digitsOnly(number); !only.isEmpty()) digits.append(std::move(only));
        // One entry is added for each contact, an empty one when it has no digits, which keeps the
        // indices in step with the contacts.
        keys.digits.push_back(digits.join(QLatin1Char('\n')));
    }
    return keys;
}

namespace {

// A term of the contact search as the keys are compared with it: case-folded, and its digits
// when the search reads it as a number too.
struct KeyTerm {
    QString text;
    // Empty when the term is not to be looked up among the digits. Whoever uses it must test for
    // that first, because every string contains the empty string.
    QString digits;
};

// Prepares the query's terms once, so that the loop over the contacts only has to do plain
// substring checks.
std::vector<KeyTerm> keyTerms(const SearchTerms& terms) {
    std::vector<KeyTerm> prepared;
    for (const QString& term : terms.terms()) {
        // The search itself says whether the term is read as a number: it finds a number-like
        // term in its own digits, and no other term there.
        const QString digits = PhoneNormalizer::digitsOnly(term);
        const bool numberLike = !digits.isEmpty() && SearchTerms(term).matches({}, {digits});
        prepared.push_back({term.toCaseFolded(), numberLike ? digits : QString()});
    }
    return prepared;
}

}  // namespace

// Returns the indices of the contacts that pass the filter, in display order or in the given
// order, whose negative result means the first contact comes first. With four contacts of which
// the second fails, the result is {0, 2, 3}; an order that puts the last one first makes it {3, 0,
// 2}. Contacts the order calls equal keep their display order. The keys must have an entry for
// each contact unless the query yields no terms.
std::vector<qsizetype> retainedIndices(const QList<ContactEntry>& contacts, const ContactSearchKeys& keys, const QString& query,
                                       bool onlyWithNumbers,
                                       const std::function<int(const ContactEntry&, const ContactEntry&)>& order) {
    const std::vector<KeyTerm> terms = keyTerms(SearchTerms(query));
    std::vector<qsizetype> retained;
    retained.reserve(size_t(contacts.size()));
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (onlyWithNumbers && contacts[i].numbers.isEmpty()) continue;
        // Every term has to be found, each one in either the text or the digits. Without terms
        // all_of is true and reads no key, so each contact that got this far is kept.
        const bool kept = std::all_of(terms.begin(), terms.end(), [&](const KeyTerm& term) {
            return keys.texts[size_t(i)].contains(term.text) ||
                   (!term.digits.isEmpty() && keys.digits[size_t(i)].contains(term.digits));
        });
        if (kept) retained.push_back(i);
    }
    // The contacts come in display order and filtering keeps it, so only another order sorts.
    if (order)
        std::stable_sort(retained.begin(), retained.end(),
                         [&](qsizetype a, qsizetype b) { return order(contacts[a], contacts[b]) < 0; });
    return retained;
}

// The one-off form: it makes new search keys at each call and copies the contacts it keeps. The
// list itself calls retainedIndices() so that it can reuse its keys and compare results.
QList<ContactEntry> retainedContacts(const QList<ContactEntry>& contacts, const QString& query, bool onlyWithNumbers,
                                     const std::function<int(const ContactEntry&, const ContactEntry&)>& order) {
    QList<ContactEntry> retained;
    for (qsizetype i : retainedIndices(contacts, ContactSearchKeys::of(contacts), query, onlyWithNumbers, order))
        retained.append(contacts[i]);
    return retained;
}

// The model gets three functions: one gives a row's identity by contact id, one its spoken text,
// and one tells by full comparison whether two entries are equal.
DeviceContactsList::DeviceContactsList(DeviceContactsListParts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), folds_(VeltoFolds::instance()),
      model_({.key = [](const ContactEntry* contact) { return contact->id; },
              .text = [](const ContactEntry* contact) { return rowName(*contact); },
              .same = [](const ContactEntry* a, const ContactEntry* b) { return *a == *b; }}) {
    const Theme& theme = Theme::of(parent);
    folds_.load();
    QVBoxLayout* column = flushColumn(this);
    // A host may bring its own search text, and then no field is made here. Otherwise the
    // controller and the field belong to this widget, and showEvent() uses the field's presence to
    // decide whether to set the focus.
    search_ = parts_.search;
    if (!search_) {
        search_ = new TextController(QString(), this);
        searchField_ = new VeltoSearchField(search_, QStringLiteral("Search contacts"), this);
        column->addWidget(searchField_);
    }

    // This creates the view, so it has to come before the connections below and before the first
    // load, both of which use it.
    column->addWidget(buildScroll(theme), 1);

    connect(search_, &TextController::changed, this, &DeviceContactsList::searchChanged);
    connect(&ContactColours::instance(), &ContactColours::changed, view_->viewport(), [this] { view_->viewport()->update(); });
    if (parts_.cache)
        connect(&parts_.cache->sourceChanges(), &Listenable::changed, this,
                [this] { startOwnedTask(this, kArea, [this] { return load(); }); });
    // A ready cache gives its contacts at once: the spinner is made only for a list that waits.
    startOwnedTask(this, kArea, [this] { return load(); });
    if (isLoading()) redraw();
}

// The spinner while the contacts load, or what went wrong with Try again, in place of the rows.
void DeviceContactsList::buildWaitView(const Theme& theme) {
    waitView_ = new QWidget(this);
    // The wait view goes in at the scroll area's place with the same stretch, and redraw() shows
    // one of the two at a time. The cast holds because the constructor gave this widget a column
    // layout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(scroll_), waitView_, 1);
    auto* waiting = new QVBoxLayout(waitView_);
    waiting->setContentsMargins(theme.metrics.padding.page);
    waiting->setSpacing(theme.metrics.spacing.m);
    waiting->addStretch();
    spinner_ = new BusySpinner(kSpinner, 3, theme.scheme.primary, waitView_);
    waiting->addWidget(spinner_, 0, Qt::AlignHCenter);
    problem_ = new QLabel(waitView_);
    problem_->setWordWrap(true);
    problem_->setAlignment(Qt::AlignCenter);
    problem_->setTextFormat(Qt::PlainText);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(problem_);
    waiting->addWidget(problem_);
    again_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Try again"), QStringLiteral("refresh"), waitView_);
    again_->setAccessibleName(QStringLiteral("Try again"));
    connect(again_, &QPushButton::clicked, this, &DeviceContactsList::tryAgain);
    waiting->addWidget(again_, 0, Qt::AlignHCenter);
    waiting->addStretch();
}

QScrollArea* DeviceContactsList::buildScroll(const Theme& theme) {
    // The panel, the header and the rows scroll as one, so a tall header never squeezes the rows;
    // the rows' view is as tall as its rows and paints only those in sight.
    scroll_ = new QScrollArea(this);
    // The content grows to at least the height of the viewport, which gives the stretching items
    // below room to fill.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    contentLayout_ = flushColumn(content_, theme.metrics.spacing.s);
    if (parts_.membersPanel) {
        contentLayout_->addWidget(parts_.membersPanel);
        showOrHide(parts_.membersPanel, true);
    }
    // An empty layout that keeps the place between the members panel and the rows, so that a
    // header made later by redraw() lands there and not at the end.
    headerSlot_ = new QVBoxLayout;
    headerSlot_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->addLayout(headerSlot_);
    empty_ = new QLabel(content_);
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setTextFormat(Qt::PlainText);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(empty_);
    // Takes up the spare height when there are no rows, which centres the message. With rows the
    // filler below takes that height instead and keeps the card at the top.
    contentLayout_->addWidget(empty_, 1);

    QWidget* section = buildSection(theme);
    card_ = new SectionCard(section, QMargins(), content_);
    contentLayout_->addWidget(card_);
    contentLayout_->addSpacing(theme.metrics.spacing.xl);
    filler_ = new QWidget(content_);
    contentLayout_->addWidget(filler_, 1);
    scroll_->setWidget(content_);
    // The keys move through the rows; the page follows the current one.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!current.isValid()) return;
        const QRect row = view_->visualRect(current);
        // The view is as tall as all its rows and does not scroll itself, so the row is mapped
        // into the content and the outer area scrolls. The margin of one row height around the
        // row's middle covers the row and half a row on either side: for a row from 300 to 360,
        // the stretch from 270 to 390 is brought into sight.
        const QPoint middle = view_->viewport()->mapTo(content_, row.center());
        scroll_->ensureVisible(middle.x(), middle.y(), 0, row.height());
    });
    return scroll_;
}

// The section's header, which folds it, over its rows.
QWidget* DeviceContactsList::buildSection(const Theme& theme) {
    auto* section = new QWidget;
    QVBoxLayout* sectionColumn = flushColumn(section);
    sectionHeader_ = new SectionHeader(parts_.sectionTitle, [this] { toggle(); }, section);
    sectionColumn->addWidget(sectionHeader_);
    // The contact passed on is a reference into the shown list. It holds for the call itself, so
    // anything that runs on afterwards has to take copies, as open() and pressAndHold() do.
    view_ = new ContactsListView([this](const QModelIndex& index) { pressAndHold(*model_.at(index.row())); }, section);
    view_->setAccessibleName(parts_.sectionTitle);
    view_->setModel(&model_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setUniformItemSizes(true);
    view_->setMouseTracking(true);
    view_->viewport()->setAutoFillBackground(false);
    // The delegate and the view's fixed height in redraw() both use this value. If they differed,
    // the last rows would be cut off or a gap would follow them.
    rowHeight_ = theme.metrics.height.row + theme.metrics.spacing.s;
    const int rowHeight = rowHeight_;
    view_->setItemDelegate(new PaintingDelegate([this](const RowPaint& paint) { paintRow(paint, *model_.at(paint.index.row()), view_); },
                                                [rowHeight](const QModelIndex&, int) { return rowHeight; },
                                                view_));
    const auto tapped = [this](const QModelIndex& index) {
        if (index.isValid()) open(*model_.at(index.row()));
    };
    connect(view_, &QListView::clicked, this, tapped);
    connect(view_, &QListView::activated, this, tapped);
    sectionColumn->addWidget(view_);
    return section;
}

DeviceContactsList::~DeviceContactsList() {
    // The members panel is the host's: it stays for the list the host makes next.
    if (parts_.membersPanel && isAncestorOf(parts_.membersPanel)) {
        // Widgets still inside this one are deleted with it, so the panel is moved out to the
        // list's parent first, and hidden so that it does not appear there on its own. A panel
        // that already sits elsewhere is left alone.
        parts_.membersPanel->hide();
        parts_.membersPanel->setParent(parentWidget());
    }
}

// The key under which the fold is kept in the shared folds: the prefix "team" gives "team.others".
// Without a prefix the fold lives in closedTitles_ and goes with this object.
std::optional<QString> DeviceContactsList::foldKey() const {
    if (!parts_.foldKeyPrefix) return std::nullopt;
    return *parts_.foldKeyPrefix + QStringLiteral(".others");
}

QString DeviceContactsList::query() const { return search_ ? search_->text() : QString(); }

// A query of blanks alone does not count as a search.
bool DeviceContactsList::searching() const { return !query().trimmed().isEmpty(); }

// A search opens the section whatever its usual fold, and a tap during the search is noted apart
// from it. For example, a folded section opens once "an" is typed, a tap closes it by adding its
// key to searchToggles_, and clearing the query brings back the fold it had before. Outside a
// search a section is open until it is folded.
bool DeviceContactsList::isOpen() const {
    const std::optional<QString> key = foldKey();
    if (searching()) return !searchToggles_.contains(key.value_or(parts_.sectionTitle));
    if (key) return folds_.isOpen(*key, true);
    return !closedTitles_.contains(parts_.sectionTitle);
}

QWidget* DeviceContactsList::listView() const { return view_; }

QWidget* DeviceContactsList::sectionHeader() const { return sectionHeader_; }

void DeviceContactsList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The focus moves to the search field only if it is not already somewhere inside the list, so
    // showing the list again does not take it from a row. With no focused widget at all, the field
    // gets it.
    if (searchField_ && !isAncestorOf(QApplication::focusWidget()))
        static_cast<VeltoSearchField*>(searchField_)->input()->setFocus();
}

// Each way out ends in redraw(). A failure leaves the contacts of an earlier load in place, but
// the error hides them until it is cleared.
QCoro::Task<> DeviceContactsList::load() {
    if (!parts_.cache) {
        error_ = QStringLiteral("No address book on this device.");
        redraw();
        co_return;
    }
    try {
        auto loading = guarded(this, parts_.cache->contacts());
        QList<ContactEntry> loaded = co_await loading;
        contacts_ = std::move(loaded);
        // The search keys and the retained indices describe the previous contacts. If
        // retainedKnown_ stayed set, a new list giving the same indices, say {0, 1, 2}, would pass
        // for unchanged and the old entries would stay on screen.
        keys_.reset();
        retainedKnown_ = false;
        error_.reset();
    } catch (const ContactsUnavailable& failure) {
        error_ = failure.message();
    } catch (const std::exception& failure) {
        error_ = QString::fromUtf8(failure.what());
    }
    redraw();
}

void DeviceContactsList::tryAgain() {
    // The error is cleared before the load starts, so the spinner takes its place at once, or the
    // rows do if an earlier load had succeeded.
    error_.reset();
    redraw();
    startOwnedTask(this, kArea, [this] { return load(); });
}

void DeviceContactsList::searchChanged() {
    // Folds made during a search end with it; the next search starts with the section open.
    if (!searching()) searchToggles_.clear();
    redraw();
}

// Picks the place to store the fold by the same tests, in the same order, as isOpen(); otherwise a
// tap would change a state that is not being read. remove() returns true when the entry was there,
// so removing, or else inserting, flips it.
void DeviceContactsList::toggle() {
    const std::optional<QString> key = foldKey();
    if (searching()) {
        const QString toggled = key.value_or(parts_.sectionTitle);
        if (!searchToggles_.remove(toggled)) searchToggles_.insert(toggled);
    } else if (key) {
        folds_.set(*key, !folds_.isOpen(*key, true));
    } else if (!closedTitles_.remove(parts_.sectionTitle)) {
        closedTitles_.insert(parts_.sectionTitle);
    }
    redraw();
}

void DeviceContactsList::redraw() {
    // An error counts as waiting even when contacts are loaded. The function then returns early
    // and leaves the shown list and the model as they are.
    const bool waiting = !contacts_ || error_;
    if (waiting && !waitView_) buildWaitView(Theme::of(this));
    showOrHide(scroll_, !waiting);
    if (waitView_) {
        showOrHide(waitView_, waiting);
        showOrHide(spinner_, !error_);
        showOrHide(problem_, bool(error_));
        problem_->setText(error_.value_or(QString()));
        showOrHide(again_, bool(error_));
    }
    if (waiting) return;

    // The keys are made for the first search: a list opened without one never reads them.
    if (!keys_ && searching()) keys_ = ContactSearchKeys::of(*contacts_);
    // The model's rows point into the shown list: the list they point into stays until the
    // model holds the new rows.
    const QList<ContactEntry> before = shown_;
    // Empty keys are passed only while no search has needed them since the last load. Once made,
    // they are reused for each later query until new contacts arrive.
    std::vector<qsizetype> retained =
        retainedIndices(*contacts_, keys_ ? *keys_ : ContactSearchKeys(), query(), parts_.onlyWithNumbers, parts_.order);
    // When the same contacts stay in the same order, the shown list and the model are left
    // untouched, so a keystroke that changes nothing does not replace the rows.
    const bool changed = !retainedKnown_ || retained != retained_;
    if (changed) {
        // The indices are distinct, so a full count in rising order means the whole list as it is:
        // {0, 1, 2} of three contacts qualifies, while {2, 0, 1} has the count but not the order.
        const bool everyone = qsizetype(retained.size()) == contacts_->size() &&
                              std::is_sorted(retained.begin(), retained.end());
        if (everyone) {
            // QList shares its data, so this copies no entries. When a load later replaces
            // contacts_, shown_ still holds the old data, and the model's pointers stay good until
            // the next snapshot.
            shown_ = *contacts_;
        } else {
            QList<ContactEntry> shown;
            shown.reserve(qsizetype(retained.size()));
            for (qsizetype i : retained) shown.append((*contacts_)[i]);
            shown_ = std::move(shown);
        }
        retained_ = std::move(retained);
        retainedKnown_ = true;
    }
    const bool any = !shown_.isEmpty();
    // The builder is called at each redraw that has contacts, not only when they changed. With
    // none, the existing header is merely hidden and so keeps its state.
    if (parts_.header && any) {
        // A builder that gives back the header it gave before keeps it, with its state.
        QWidget* next = parts_.header(shown_, content_);
        // Deletion is put off to the event loop, since this redraw may have been set off from
        // inside the old header.
        if (header_ && header_ != next) header_->deleteLater();
        if (next && next != header_) headerSlot_->addWidget(next);
        header_ = next;
    }
    if (header_) showOrHide(header_, any);
    showOrHide(empty_, !any);
    if (!any)
        empty_->setText(searching() ? QStringLiteral("Nobody matches \"") + query().trimmed() + QStringLiteral("\".")
                                    : QStringLiteral("No contacts on this phone."));
    const bool open = isOpen();
    showOrHide(card_, any);
    // The count is that of the contacts shown, so it shrinks as a search narrows them.
    sectionHeader_->show(int(shown_.size()), open);
    showOrHide(view_, open);
    showOrHide(filler_, any);
    if (changed) {
        // Read through const iterators: the list is shared, and must not detach under the rows.
        std::vector<const ContactEntry*> rows;
        rows.reserve(size_t(shown_.size()));
        for (auto at = shown_.cbegin(); at != shown_.cend(); ++at) rows.push_back(&*at);
        model_.setSnapshot(std::move(rows));
    }
    // The height is kept up to date while the section is folded too, so unfolding only has to show
    // the view. With rows 60 high, 25 contacts make it 1500; an empty list still gets a height of
    // 1.
    view_->setFixedHeight(std::max(1, int(shown_.size()) * rowHeight_));
}

// A host that sets onOpen takes over the tap completely; otherwise the contact's own page is
// opened.
void DeviceContactsList::open(const ContactEntry& contact) {
    if (parts_.onOpen) {
        parts_.onOpen(this, contact);
        return;
    }
    // The contact is captured by value because the reference points into the shown list, which a
    // redraw may replace while the page is open.
    startOwnedTask(this, kArea, [this, contact]() -> QCoro::Task<> {
        auto opening = openDeviceContactPage(this, contact);
        co_await opening;
    });
}

void DeviceContactsList::pressAndHold(const ContactEntry& contact) {
    const std::optional<QString> number = firstNumber(contact);
    if (!number) return;
    // Only the number and the name are needed, and both are copied before the menu opens, so new
    // contacts arriving meanwhile do not affect it.
    startOwnedTask(this, kArea, [this, number = *number, name = shownContactName(contact)]() -> QCoro::Task<> {
        auto menu = guarded(this, showPhoneNumberMenu(this, number, name));
        co_await menu;
        // The keyboard comes back to the row the menu was opened on.
        if (view_->isVisible()) view_->setFocus();
    });
}

}  // namespace velto
