/*
 * Builds a page that loads two contact stores, A and B, works out how they differ, and shows the
 * outcome as cards with buttons to copy people across. The state lives in the page's fields:
 * read() fills result_ and the ticks, or problem_ on failure, and redraw() then throws the old
 * content away and builds new widgets from those fields. Controls follow the same path, changing a
 * field and then calling redraw() or starting another read(). copy() ends in a fresh read(), so
 * the lists come from the stores again. busy_ ties this together: while it is set, the controls
 * that change A or B are disabled and results are hidden.
 */
#include "contact_stores/src/ui/compare_page.h"

#include "contact_stores/src/ui/contact_entry_list.h"
#include "contact_stores/src/ui/store_dialogs.h"
#include "device/src/phone_normalizer.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {


// The name a contact is shown with: a name that is one of its numbers is shown as a number.
QString shownName(const ContactEntry& entry) {
    // Only an exact string match counts: a name that differs from the stored number by so much as
    // a space is shown as it stands.
    return entry.numbers.contains(entry.name) ? displayPhone(entry.name) : entry.name;
}

// Gives "No differences", "1 difference" or, for 5, "5 differences"; the empty case is answered
// first, so the count is only worded when there is something to count.
QString differencesLine(const ContactsCompare& result) {
    if (result.isEmpty()) return QStringLiteral("No differences");
    const int n = result.differences();
    return QString::number(n) + (n == 1 ? QStringLiteral(" difference") : QStringLiteral(" differences"));
}

// The label belongs to the given parent, so it goes when redraw() discards the content around it.
QLabel* textIn(QWidget* parent, const QString& text, const TextStyle& style, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.withColour(colour).applyTo(label);
    return label;
}

// A card whose long title is cut at the page's width instead of widening the page.
QWidget* fitted(QWidget* card) {
    // Ignored makes the layout disregard the card's width hint and give it whatever width there
    // is; the vertical policy is kept, so the height still follows the content.
    card->setSizePolicy(QSizePolicy::Ignored, card->sizePolicy().verticalPolicy());
    return card;
}

// Wraps a widget in a padded card with a gap below it and none at the sides; the parent also
// supplies the theme, so it must not be null.
QWidget* card(QWidget* child, QWidget* parent) {
    const int m = Theme::of(parent).metrics.spacing.l;
    return new VeltoCard(child, QMargins(m, m, m, m), QMargins(0, 0, 0, Theme::of(parent).metrics.spacing.m), parent);
}

}  // namespace

// Opened on its own, without the contact pages' tab row.
ComparePage::ComparePage(ContactStores& stores, ContactStore a, ContactStore b, QWidget* parent)
    : ComparePage(stores, std::move(a), std::move(b), std::nullopt, parent) {}

// The page keeps a reference to the stores and copies of the two sides, so the ContactStores
// object must outlive the page.
ComparePage::ComparePage(ContactStores& stores, ContactStore a, ContactStore b, std::optional<ContactsTabs> tabs,
                         QWidget* parent)
    : QWidget(parent), stores_(stores), a_(std::move(a)), b_(std::move(b)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new PageFrame(QStringLiteral("Compare contacts"), this);
    // The sides are read again after the swap because result_ and both tick sets are tied to A and
    // B and would otherwise describe the wrong side.
    swap_ = new BarAction(QStringLiteral("swap_horiz"), QStringLiteral("Swap"), [this] {
        std::swap(a_, b_);
        startTask(QStringLiteral("contact stores"), read());
    });
    again_ = new BarAction(QStringLiteral("refresh"), QStringLiteral("Compare again"),
                           [this] { startTask(QStringLiteral("contact stores"), read()); });
    frame_->setTitleBar(new VeltoAppBar({.title = QStringLiteral("Compare contacts"),
                                         .actions = {swap_, again_},
                                         .bottom = tabs ? tabs->bar(ContactsTab::compare) : nullptr},
                                        frame_));
    layout->addWidget(frame_);
    // These come last because both lead to redraw(), which uses frame_, swap_ and again_ without
    // checking them. The two tasks run independently, so the list of stores may arrive before or
    // after the comparison.
    startTask(QStringLiteral("contact stores"), readStores());
    startTask(QStringLiteral("contact stores"), read());
}

// The factory returns null when the route is opened without arguments or without a stores pointer,
// so no page is built on missing data.
void ComparePage::addRoute() {
    RouteRegistry::add(routeName, [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        const auto arguments = settings.arguments.value<std::shared_ptr<CompareArguments>>();
        if (!arguments || !arguments->stores) return nullptr;
        return new ComparePage(*arguments->stores, arguments->a, arguments->b, parent);
    });
}

QCoro::Task<> ComparePage::pickAndOpen(const QWidget* context, ContactStore store, ContactStores& stores) {
    // The caller's page may be destroyed while the question is open; the QPointer turns null then,
    // and the check after the await stops the navigation.
    QPointer<const QWidget> page(context);
    auto asking = askStore(context, store, stores, QStringLiteral("Compare ") + store.title() + QStringLiteral(" with"));
    const std::optional<ContactStore> picked = co_await std::move(asking);
    if (!picked || !page) co_return;
    // Held by a shared pointer because that is the type the route's factory reads back from the
    // QVariant; a different type here would come out as null there.
    auto arguments = std::make_shared<CompareArguments>(CompareArguments{&stores, store, *picked});
    auto opening = RouteRegistry::push(Navigator::of(page), routeName, QVariant::fromValue(arguments));
    co_await std::move(opening);
}

// Fills the choices of both pickers. Until it has finished, storeList_ is empty and picker()
// offers just the side's current store.
QCoro::Task<> ComparePage::readStores() {
    auto listing = guarded(this, stores_.all());
    QList<ContactStore> offered = co_await listing;
    storeList_ = std::move(offered);
    redraw();
}

// Loads both sides and compares them, with a redraw at the start for the progress bar and another
// at the end for the outcome. An earlier problem is cleared first, so its message doesn't stay up
// during a new attempt.
QCoro::Task<> ComparePage::read() {
    busy_ = true;
    problem_.reset();
    redraw();
    auto reading = attempt([&]() -> QCoro::Task<> {
        // A cloud side that names no backup yet is settled before loading. The answer is written
        // back to the page's own fields, so the pickers and card titles show the store that was
        // really compared.
        if ((a_.isCloud() && !a_.backup()) || (b_.isCloud() && !b_.backup())) {
            auto newest = guarded(this, stores_.cloud());
            const ContactStore cloud = co_await newest;
            if (a_.isCloud()) a_ = cloud;
            if (b_.isCloud()) b_ = cloud;
        }
        // Both loads are created before either is awaited, so they can overlap instead of running
        // one after the other.
        auto readingA = guarded(this, stores_.load(a_));
        auto readingB = guarded(this, stores_.load(b_));
        const QList<ContactEntry> contactsA = co_await readingA;
        const QList<ContactEntry> contactsB = co_await readingB;
        // The order of the arguments matters: the first list becomes side A in the result, the
        // second side B.
        result_ = ContactsCompare::compute(contactsA, contactsB);
        // Must be cleared before the redraw below, which leaves the results out while busy_ is
        // set.
        busy_ = false;
        // The ticks start afresh with everyone ticked, so ids from an earlier comparison can't
        // linger, and ticks changed by hand are lost on each successful read.
        chosenA_.clear();
        for (const ContactEntry& entry : result_->onlyInA) chosenA_.insert(entry.id);
        chosenB_.clear();
        for (const ContactEntry& entry : result_->onlyInB) chosenB_.insert(entry.id);
        redraw();
    });
    // The body above clears busy_ only when it gets through both loads, so a failure has to clear
    // it here, or the pickers and bar actions would stay disabled.
    if (const Attempt<> read = co_await reading; !read) {
        busy_ = false;
        problem_ = problemOf(read.failure());
        redraw();
    }
}

// The arguments are taken by value because the coroutine outlives the click that started it, and
// the button and lists it came from may be replaced by a redraw meanwhile. When nothing was copied
// it stops without touching the page.
QCoro::Task<> ComparePage::copy(QList<ContactEntry> people, ContactStore from, ContactStore to) {
    auto copying = guarded(this, copyWithDialogs(this, from, stores_, {.people = std::move(people), .to = to}));
    const bool copied = co_await copying;
    if (!copied) co_return;
    if (to.isCloud()) {
        // The copy saved a new backup, which is now the cloud.
        auto newest = guarded(this, stores_.cloud());
        // The fields are updated before the comparison below, so that it loads the backup just
        // saved.
        const ContactStore cloud = co_await newest;
        if (a_.isCloud()) a_ = cloud;
        if (b_.isCloud()) b_ = cloud;
        redraw();
        // The list of stores is fetched again as well, since the one in storeList_ was read before
        // the new backup existed. It needn't finish first: picker() adds a side's store when the
        // list lacks it.
        startTask(QStringLiteral("contact stores"), readStores());
    }
    // Compares from the stores again instead of moving people between the lists, so the page shows
    // what the copy really led to.
    auto comparing = read();
    co_await std::move(comparing);
}

// The stored colour is read as AARRGGBB with its alpha kept: 0x80FF0000 gives a half-transparent
// red. A store without a colour gets the theme's primary colour.
QColor ComparePage::colourOf(const ContactStore& store) const {
    if (const std::optional<quint32> colour = store.color()) return QColor::fromRgba(*colour);
    return Theme::of(this).scheme.primary;
}

// Rebuilds everything below the title bar from the fields, so a change to them is not visible
// until this is called. The two bar actions live outside the content and are only switched on or
// off.
void ComparePage::redraw() {
    swap_->setEnabled(!busy_);
    again_->setEnabled(!busy_);
    // Redraws start from the page's own controls (a picker, a tick), so the old content goes
    // once their signal is handled.
    if (content_) {
        // Deletion waits for the event loop, so hiding keeps the old content from being seen next
        // to the new one until then.
        content_->hide();
        content_->deleteLater();
    }
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    // content_ has to point to the new widget before the cards are built, as picker(),
    // onlyInCard() and renamedCard() use it as their parent.
    content_ = new QWidget(frame_->body());
    QVBoxLayout* column = flushColumn(content_);

    auto* pickers = new QWidget(content_);
    auto* pickerRow = new QVBoxLayout(pickers);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->addWidget(picker(QStringLiteral("A"), a_, true));
    pickerRow->addWidget(picker(QStringLiteral("B"), b_, false));
    column->addWidget(card(pickers, content_));

    if (busy_) {
        auto* bar = new QProgressBar(content_);
        // A range of 0 to 0 makes Qt show a moving bar without a percentage, as the length of the
        // loading isn't known.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        bar->setAccessibleName(QStringLiteral("Comparing"));
        column->addWidget(bar);
    }
    if (problem_) column->addWidget(card(textIn(content_, *problem_, theme.text.bodyMedium, s.error), content_));
    // onlyInCard() and renamedCard() read result_ without checking it, so they may only be called
    // behind this test.
    if (result_ && !busy_) {
        auto* summary = new QWidget(content_);
        auto* lines = new QVBoxLayout(summary);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->addWidget(textIn(summary, differencesLine(*result_), theme.text.titleMedium.withWeight(700), s.onSurface));
        lines->addWidget(textIn(summary, QString::number(result_->same) + QStringLiteral(" the same in both."),
                                theme.text.bodySmall, theme.mutedText()));
        column->addWidget(card(summary, content_));
        column->addWidget(onlyInCard(true));
        column->addWidget(onlyInCard(false));
        column->addWidget(renamedCard());
    }
    // Takes up the spare height, so a few short cards stay at the top instead of being spread out.
    column->addStretch(1);
    frame_->bodyLayout()->addWidget(content_);
    // A widget added to a parent that is already visible isn't shown by itself, so it is shown
    // explicitly.
    content_->show();
}

// Builds one side's row: its letter in the store's colour and a dropdown whose values are
// positions in this function's own list of options.
QWidget* ComparePage::picker(const QString& label, const ContactStore& store, bool isA) {
    QList<ContactStore> options = storeList_;
    // The current store must be among the options for indexOf() below to find it. With a list of X
    // and Y and current store Z, the options become Z, X, Y and position 0 is selected.
    if (!options.contains(store)) options.prepend(store);
    std::vector<DropdownEntry> entries;
    for (qsizetype i = 0; i < options.size(); ++i) entries.push_back({options[i].title(), int(i)});
    auto* box = new QWidget(content_);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const QColor colour = colourOf(store);
    auto* name = textIn(box, label, Theme::of(this).text.titleMedium.withWeight(700), colour);
    name->setFixedWidth(24);
    row->addWidget(name);
    // The options are captured by value, so a position still means the same store if readStores()
    // replaces storeList_ while this dropdown is up.
    auto* choice = new VeltoDropdown(int(options.indexOf(store)), std::move(entries),
                                     [this, options, isA](const QVariant& value) {
                                         // value() returns a copy, which the const reference keeps
                                         // alive, so picked doesn't change when the side is
                                         // assigned below. A position outside the list yields the
                                         // side's current store, which the next check treats as no
                                         // change.
                                         const ContactStore& picked = options.value(value.toInt(), isA ? a_ : b_);
                                         ContactStore& side = isA ? a_ : b_;
                                         if (picked == side) return;
                                         side = picked;
                                         startTask(QStringLiteral("contact stores"), read());
                                     },
                                     label, box);
    // Keeps a side from being changed by its picker while read() is still loading it.
    choice->setEnabled(!busy_);
    // Long store titles are cut rather than widening the page.
    choice->box()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the box's preferred width is worked out from 12 characters and an
    // icon, whatever the length of the titles.
    choice->box()->setMinimumContentsLength(12);
    choice->box()->setAccessibleName(label);
    // name() gives the colour as #rrggbb without alpha, so the border is opaque even where the
    // store's colour is translucent.
    choice->setStyleSheet(QStringLiteral("QComboBox{border:1px solid %1;}").arg(colour.name()));
    row->addWidget(choice, 1);
    return box;
}

// Builds the card of people found on one side only. The side's own store gives the title and
// colour, while the other store, as the target of a copy, decides whether ticks and copy buttons
// appear at all.
QWidget* ComparePage::onlyInCard(bool sideA) {
    const Theme& theme = Theme::of(this);
    const ContactStore& own = sideA ? a_ : b_;
    const ContactStore& other = sideA ? b_ : a_;
    const QList<ContactEntry>& people = sideA ? result_->onlyInA : result_->onlyInB;
    // Refers to one of the page's own sets, not a local, which is why the button and tick handlers
    // can hold it by reference after this function returns.
    QSet<QString>& chosen = sideA ? chosenA_ : chosenB_;
    const bool canCopy = stores_.canReceive(other);
    const QColor colour = colourOf(own);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (people.isEmpty()) {
        column->addWidget(textIn(body,
                                 sideA ? QStringLiteral("Everyone in A is in B too.")
                                       : QStringLiteral("Everyone in B is in A too."),
                                 theme.text.bodyMedium, theme.mutedText()));
    } else {
        // Picks the ticked people from the list on show, in its order, so the copy and its count
        // cover nobody who isn't listed.
        QList<ContactEntry> ticked;
        for (const ContactEntry& person : people)
            if (chosen.contains(person.id)) ticked.append(person);
        if (canCopy) addCopyActions(column, body, people, ticked, chosen, own, other);
        for (const ContactEntry& person : people) addPersonRow(column, body, person, chosen, canCopy, colour);
    }
    // Gives, for a store titled Phone with three people, "Only in A: Phone (3)".
    const QString title = (sideA ? QStringLiteral("Only in A: ") : QStringLiteral("Only in B: ")) + own.title() +
                          QStringLiteral(" (") + QString::number(people.size()) + QStringLiteral(")");
    return fitted(new VeltoFoldCard(VeltoFolds::instance(),
                             sideA ? QStringLiteral("contact_stores.compare.only_a")
                                   : QStringLiteral("contact_stores.compare.only_b"),
                             VeltoPanelContent{.icon = QStringLiteral("person"), .title = title, .body = body},
                             std::nullopt, false, content_));
}

// Tick all and Copy, for a side whose people the other store can take.
void ComparePage::addCopyActions(QVBoxLayout* column, QWidget* body, const QList<ContactEntry>& people,
                                 const QList<ContactEntry>& ticked, QSet<QString>& chosen, const ContactStore& own,
                                 const ContactStore& other) {
    const Theme& theme = Theme::of(this);
    auto* actions = new QHBoxLayout;
    // Called only with a non-empty list, so equal sizes mean that all are ticked. With 2 of 3
    // ticked the buttons read "Tick all" and "Copy 2"; with 3 of 3, "Untick all" and "Copy 3".
    const bool everyone = ticked.size() == people.size();
    auto* tickAll = new VeltoDialogButton(
        {everyone ? QStringLiteral("Untick all") : QStringLiteral("Tick all"), DialogButtonKind::text}, body);
    // The people are captured by value, as the list belongs to result_, which a later read
    // replaces. The flag is the one from when the button was drawn; tick changes redraw the page,
    // so it stays current.
    connect(tickAll, &QPushButton::clicked, this, [this, &chosen, people, everyone] {
        for (const ContactEntry& person : people) {
            if (everyone) chosen.remove(person.id);
            else chosen.insert(person.id);
        }
        redraw();
    });
    actions->addWidget(tickAll);
    actions->addStretch(1);
    auto* copyButton = new VeltoDialogButton(
        {QStringLiteral("Copy ") + QString::number(ticked.size()), DialogButtonKind::filled}, body);
    copyButton->setEnabled(!ticked.isEmpty());
    // The ticked people and both stores are copied into the handler, so the copy goes in the
    // direction that was on show when the button was drawn.
    connect(copyButton, &QPushButton::clicked, this, [this, ticked, own, other] {
        startTask(QStringLiteral("contact stores"), copy(ticked, own, other));
    });
    actions->addWidget(copyButton);
    column->addLayout(actions);
    column->addWidget(textIn(body, QStringLiteral("Into ") + other.title(), theme.text.bodySmall, theme.mutedText()));
}

// One person: their tick when they can be copied, their name and numbers, and the way to their page.
void ComparePage::addPersonRow(QVBoxLayout* column, QWidget* body, const ContactEntry& person, QSet<QString>& chosen,
                               bool canCopy, const QColor& colour) {
    const Theme& theme = Theme::of(this);
    auto* row = new QHBoxLayout;
    if (canCopy) {
        auto* tick = new QCheckBox(body);
        tick->setChecked(chosen.contains(person.id));
        tick->setAccessibleName(QStringLiteral("Tick ") + shownName(person));
        // Connected after setChecked(), because setting the tick at build time would otherwise
        // emit toggled, redraw the page and build this row again without end.
        connect(tick, &QCheckBox::toggled, this, [this, &chosen, id = person.id](bool on) {
            if (on) chosen.insert(id);
            else chosen.remove(id);
            // The whole page is redrawn for one tick because the copy count and the wording of the
            // tick-all button depend on it.
            redraw();
        });
        row->addWidget(tick, 0, Qt::AlignTop);
    }
    // With ticks the row has its own Open button; without them the whole row opens.
    QWidget* textsBox = canCopy ? new QWidget(body)
                                : new TapBand([this, person] { ContactEntryList::openPage(this, person); }, body);
    auto* texts = new QVBoxLayout(textsBox);
    texts->setContentsMargins(0, 0, 0, 0);
    auto* name = textIn(textsBox, shownName(person), theme.text.bodyLarge, colour);
    name->setWordWrap(false);
    texts->addWidget(name);
    texts->addWidget(textIn(textsBox, shownNumbers(person), theme.text.bodySmall, theme.mutedText()));
    // The whole row acts as the button here, so it carries the person's name for screen readers;
    // in the other layout the tick and the Open button have their own.
    if (!canCopy) textsBox->setAccessibleName(shownName(person));
    row->addWidget(textsBox, 1);
    if (canCopy) {
        auto* open = new QToolButton(body);
        open->setIcon(VeltoIcons::pixmap(QStringLiteral("chevron_right"), 20, theme.mutedText()));
        open->setAutoRaise(true);
        open->setToolTip(QStringLiteral("Open"));
        open->setAccessibleName(QStringLiteral("Open ") + shownName(person));
        connect(open, &QToolButton::clicked, this, [this, person] { ContactEntryList::openPage(this, person); });
        row->addWidget(open, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
}

// Lists people present in both stores under different names, three lines per pair: the name in A,
// the name in B, each in its store's colour, and the number of the pair.
QWidget* ComparePage::renamedCard() {
    const Theme& theme = Theme::of(this);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    if (result_->namedDifferently.isEmpty())
        column->addWidget(textIn(body, QStringLiteral("Everyone in both has the same name in both."), theme.text.bodyMedium,
                                 theme.mutedText()));
    // With no pairs the loop adds nothing and the sentence above is the card's only content.
    for (const RenamedContact& pair : result_->namedDifferently) {
        column->addWidget(textIn(body, shownName(pair.a) + QStringLiteral(" in A"), theme.text.bodyLarge, colourOf(a_)));
        column->addWidget(textIn(body, shownName(pair.b) + QStringLiteral(" in B"), theme.text.bodyLarge, colourOf(b_)));
        column->addWidget(textIn(body, displayPhone(pair.number), theme.text.bodySmall, theme.mutedText()));
    }
    const QString title = QStringLiteral("Named differently (") + QString::number(result_->namedDifferently.size()) +
                          QStringLiteral(")");
    return fitted(new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("contact_stores.compare.renamed"),
                                    VeltoPanelContent{.icon = QStringLiteral("edit"), .title = title, .body = body},
                                    std::nullopt, false, content_));
}

}  // namespace velto
