/*
 * Shows a member's trusted friends as a ticked list with two time choices beneath, and sends
 * changes to the service as they are made. The constructor starts the loads, and whatever alters
 * the state ends in rebuild(), which throws the content away and draws it again from trusted_,
 * error_, shown_ and saving_. Ticks and the people picker change trusted_ first and then call
 * save(), which sends that whole list. On a failure save() puts back the service's own list. While
 * saving_ is set, further ticks and the service's change signals are ignored.
 */
#include "trusted_zavevid/src/ui/trusted_zavevid_editor.h"

#include "account/src/services/member_name.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "trusted_zavevid/src/trusted_zavevid.h"
#include "trusted_zavevid/src/ui/trusted_texts.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/pick_row_tile.h"
#include "zavevid/src/velto_circles.h"
#include "zavevid/src/velto_zavevid.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

// A display name made only of spaces counts as none, because the trimmed text is what gets tested;
// the name then comes from the public nickname and pin.
QString nameOf(const VeltoFriend& friendRecord) {
    const QString own = friendRecord.displayName.value_or(QString()).trimmed();
    return own.isEmpty() ? MemberName::of(friendRecord.publicNickname, friendRecord.publicPin) : own;
}

QLabel* wrapped(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.withColour(colour).applyTo(label);
    return label;
}

// Reads the theme through the parent, so the parent must not be null. The title takes all the
// spare width, which keeps the spinner at the right edge, and the spinner has an accessible name
// because it has no text of its own.
QWidget* heading(const QString& icon, const QString& title, bool busy, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VeltoIcon(icon, 22, theme.scheme.primary, row));
    auto* text = new QLabel(title, row);
    TextStyle bold = theme.text.titleMedium;
    bold.weight = 700;
    bold.withColour(theme.scheme.onSurface).applyTo(text);
    layout->addWidget(text, 1);
    if (busy) {
        auto* dot = new BusySpinner(18, 2, theme.scheme.primary, row);
        dot->setAccessibleName(QStringLiteral("Saving"));
        layout->addWidget(dot);
    }
    return row;
}

QWidget* carded(QWidget* child, QWidget* parent) {
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    return new VeltoCard(child, QMargins(gap.l, gap.l, gap.l, gap.l), QMargins(0, 0, 0, gap.m), parent);
}

}  // namespace

TrustedZavevidEditor::TrustedZavevidEditor(bool scrolls, Services services, QWidget* parent)
    : QWidget(parent), services_(services), scrolls_(scrolls) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* inside = this;
    if (scrolls_) {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // A bar that is always there keeps the width of the rows the same, whether the content is
        // taller than the view or not.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        inside = new QWidget(scroll);
        scroll->setWidget(inside);
        outer->addWidget(scroll);
    }
    // Must be set before the connections and tasks below, since rebuild() puts its content into
    // this layout. Without scrolling it is the editor's own layout, otherwise that of the widget
    // inside the scroll area.
    holder_ = inside == this ? outer : new QVBoxLayout(inside);
    const int inset = Theme::of(this).metrics.spacing.m;
    if (scrolls_) holder_->setContentsMargins(inset, inset, inset, inset);
    connect(&services_.friends, &VeltoZavevid::changed, this, &TrustedZavevidEditor::rebuild);
    connect(&services_.trusted, &TrustedZavevid::changed, this, [this] {
        // During a save trusted_ already holds the new ticks, and taking the service's list here
        // could undo them on screen. save() rebuilds by itself when it ends.
        if (saving_) return;
        trusted_ = services_.trusted.helpers();
        rebuild();
    });
    startTask(QStringLiteral("zavevid"), services_.friends.refresh());
    startOwnedTask(this, QStringLiteral("trusted friends"), [this] { return load(); });
    // Gives the editor its first content, normally the spinner, without waiting for the load.
    rebuild();
}

TrustedZavevidEditor::TrustedZavevidEditor(bool scrolls, QWidget* parent)
    : TrustedZavevidEditor(scrolls, Services{TrustedZavevid::instance(), VeltoZavevid::instance(), VeltoCircles::instance()},
                           parent) {}

QString TrustedZavevidEditor::minutesWords(int minutes) {
    // Only whole hours are told in hours: 120 gives "2 hours", but 90 leaves 30 over and stays "90
    // minutes".
    if (minutes < 60 || minutes % 60 != 0)
        return minutes == 1 ? QStringLiteral("1 minute") : QString::number(minutes) + QStringLiteral(" minutes");
    return minutes == 60 ? QStringLiteral("1 hour") : QString::number(minutes / 60) + QStringLiteral(" hours");
}

// The current value may be one that is not offered: {15, 30, 60} with 45 becomes 15, 30, 45, 60.
// With 30 it is in the list twice until the repeat is erased, and std::unique finds repeats only
// when they are neighbours, so the sort must come first.
QList<int> TrustedZavevidEditor::choices(QList<int> offered, int current) {
    offered.append(current);
    std::sort(offered.begin(), offered.end());
    offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
    return offered;
}

// Runs at the start and again from "Try again". A failure leaves trusted_ as it was and only sets
// error_, which a later successful load clears. Both ways end in a rebuild.
QCoro::Task<> TrustedZavevidEditor::load() {
    try {
        auto loading = guarded(this, services_.trusted.load());
        co_await loading;
        trusted_ = services_.trusted.helpers();
        error_.reset();
    } catch (const std::exception& failure) {
        error_ = friendlyError(failure);
    }
    rebuild();
}

// The old content goes later: the row or button that was pressed may still be telling of it.
void TrustedZavevidEditor::rebuild() {
    if (content_) {
        // Deletion waits for the event loop, so the old content is hidden and taken out of the
        // layout now; otherwise it would stand beside the new one until then.
        content_->hide();
        holder_->removeWidget(content_);
        content_->deleteLater();
    }
    const Theme& theme = Theme::of(this);
    content_ = new QWidget(holder_->parentWidget());
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    // The error is tested before the list, so a failed load shows its text and the retry button
    // even when a list is there. No error and no list means that the first load is still running.
    if (error_) {
        auto* text = wrapped(*error_, theme.text.bodyMedium, theme.scheme.onSurface, content_);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* again = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Try again"), {}, content_);
        connect(again, &QPushButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("trusted friends"), [this] { return load(); });
        });
        column->addWidget(again, 0, Qt::AlignCenter);
    } else if (!trusted_) {
        auto* dot = new BusySpinner(18, 2, theme.scheme.primary, content_);
        dot->setAccessibleName(QStringLiteral("Loading trusted friends"));
        column->addWidget(dot, 0, Qt::AlignCenter);
    } else {
        // shown_ only ever grows, and this is what keeps the row of a friend who was unticked. The
        // cards may be built only in this branch, because listCard() reads trusted_ without
        // testing it.
        for (qint64 id : *trusted_) shown_.insert(id);
        column->addWidget(carded(listCard(content_), content_));
        column->addWidget(carded(timesCard(content_), content_));
    }
    // Takes up the spare height, so that short content stays at the top of the scroll area.
    if (scrolls_) column->addStretch();
    holder_->addWidget(content_);
    content_->show();
}

// Needs trusted_ to hold a list. Rows come in the order of the friends list, not in the order of
// ticking.
QWidget* TrustedZavevidEditor::listCard(QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading(QStringLiteral("volunteer_activism"), QStringLiteral("Trusted friends"), saving_, card));
    column->addWidget(wrapped(trustedFriendsWhy, theme.text.bodySmall, theme.mutedText(), card));
    // Counts the ticked ids and not the rows, so an unticked row that is still shown does not help
    // to reach 2.
    if (trusted_->size() < 2)
        column->addWidget(wrapped(QStringLiteral("Tick at least 2 so they can help you log in."), theme.text.bodySmall,
                                  theme.scheme.error, card));
    int listed = 0;
    for (const VeltoFriend& friendRecord : services_.friends.zavevid()) {
        // A row needs both: a friendship that is mutual now, and an id that was ticked at some
        // time while this editor was open.
        if (!friendRecord.mutual || !shown_.contains(friendRecord.userId)) continue;
        ++listed;
        // Copied because the click handler outlives this turn of the loop.
        const qint64 id = friendRecord.userId;
        PickRow row = PickRow::person(id, friendRecord.label(), friendRecord.publicPin, QStringLiteral("Velto One friend"));
        column->addWidget(new PickRowTile(row, trusted_->contains(id), true, [this, id] { toggle(id); }, card));
    }
    if (listed == 0)
        column->addWidget(wrapped(QStringLiteral("No trusted friends yet."), theme.text.bodyMedium, theme.scheme.onSurface, card));
    auto* add = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Add a trusted friend"),
                                QStringLiteral("person_add_alt_1"), card);
    add->setEnabled(!saving_);
    // The button's variable hides the method of the same name, so the call inside has to go
    // through this->.
    connect(add, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("trusted friends"), [this] { return this->add(); });
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    return card;
}

QWidget* TrustedZavevidEditor::timesCard(QWidget* parent) {
    auto* card = new QWidget(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(heading(QStringLiteral("timer"), QStringLiteral("Times"), false, card));
    // The last argument tells timeRow() which time a choice saves: true for the wait, false for
    // the access. Both current values are read from the service at each rebuild.
    column->addWidget(timeRow(card, QStringLiteral("Wait for your answer"),
                              QStringLiteral("Once your friends approve, your devices ask you. With no answer in this "
                                             "time, it goes ahead."),
                              {2, 5, 10, 15, 30, 60}, services_.trusted.waitMinutes(), true));
    column->addWidget(timeRow(card, QStringLiteral("Access lasts"),
                              QStringLiteral("How long a friend's phone can ring your devices, check they are on and "
                                             "their battery. You can end it sooner from any device."),
                              {15, 30, 60, 120, 240}, services_.trusted.accessMinutes(), false));
    return card;
}

QWidget* TrustedZavevidEditor::timeRow(QWidget* parent, const QString& title, const QString& why, QList<int> offered,
                                       int current, bool wait) {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    auto* words = new QVBoxLayout();
    TextStyle bold = theme.text.titleSmall;
    bold.weight = 700;
    words->addWidget(wrapped(title, bold, theme.scheme.onSurface, row));
    words->addWidget(wrapped(why, theme.text.bodySmall, theme.mutedText(), row));
    layout->addLayout(words, 1);
    auto* box = new QComboBox(row);
    box->setAccessibleName(title);
    // With the current value added, the indexOf() below always finds it and the box never opens
    // without a selection.
    const QList<int> values = choices(std::move(offered), current);
    for (int minutes : values) box->addItem(minutesWords(minutes), minutes);
    box->setCurrentIndex(int(values.indexOf(current)));
    box->setEnabled(!saving_);
    // activated comes only from the member's own choice, so setting the index above starts no
    // save. Choosing the same entry again does emit it, hence the comparison with current.
    connect(box, &QComboBox::activated, this, [this, box, current, wait](int index) {
        const int chosen = box->itemData(index).toInt();
        if (chosen == current) return;
        startOwnedTask(this, QStringLiteral("trusted friends"), [this, chosen, wait]() -> QCoro::Task<> {
            // Only the time that was changed is given; the other one stays unset. The ticked list
            // goes along in both cases.
            co_await (wait ? save(chosen) : save(std::nullopt, chosen));
        });
    });
    layout->addWidget(box, 0, Qt::AlignVCenter);
    return row;
}

// A tile can still be clicked during a save, so the test is made here. An id that was not there to
// remove is appended: with 501 and 502 ticked, toggling 501 twice leaves 502, 501.
void TrustedZavevidEditor::toggle(qint64 userId) {
    if (!trusted_ || saving_) return;
    if (!trusted_->removeOne(userId)) trusted_->append(userId);
    startOwnedTask(this, QStringLiteral("trusted friends"), [this]() -> QCoro::Task<> { co_await save(); });
}

// Compares the picker's answer with the list as it was when the picker opened. With 1 and 2 before
// and 2 and 3 picked, 3 is added and 1 removed, so 2 and 3 are saved, provided 3 is a mutual
// friend.
QCoro::Task<> TrustedZavevidEditor::add() {
    if (!trusted_) co_return;
    // A copy, since trusted_ can be replaced by a change signal while the picker is open.
    const QList<qint64> before = *trusted_;
    PickZavevidOptions options;
    options.initial = before;
    auto picking = guarded(this, services_.pick(this, QStringLiteral("Trusted friends"), options));
    const std::optional<QList<qint64>> picked = co_await picking;
    // No answer from the picker changes nothing, while an empty list is an answer and removes
    // everyone who was trusted before.
    if (!picked || !trusted_) co_return;
    QList<qint64> removed;
    for (qint64 id : before) {
        if (!picked->contains(id)) removed.append(id);
    }
    QList<qint64> added;
    QStringList names;
    int notFriends = 0;
    for (qint64 id : *picked) {
        if (before.contains(id)) continue;
        const std::optional<VeltoFriend> found = services_.friends.byId(id);
        // The picker may return people who are not mutual friends; they are counted for the
        // message below and left out of the list.
        if (!found || !found->mutual) {
            ++notFriends;
            continue;
        }
        trusted_->append(id);
        added.append(id);
        names.append(nameOf(*found));
    }
    for (qint64 id : removed) trusted_->removeAll(id);
    // Nothing to save, so no request is made.
    if (added.isEmpty() && removed.isEmpty()) {
        if (notFriends > 0)
            NotificationBar::show(this, QStringLiteral("Only your Velto One friends can be trusted friends. Add them as "
                                                       "a friend first."));
        co_return;
    }
    // Friends just removed through the picker get their unticked rows this way, as if they had
    // been unticked in the list.
    for (qint64 id : before) shown_.insert(id);
    for (qint64 id : *trusted_) shown_.insert(id);
    auto saving = guarded(this, save());
    // save() has already shown the failure and put the list back, so neither the history nor the
    // success message may follow.
    if (!co_await saving) co_return;
    // Neither history entry is awaited, so the message below does not wait for them.
    startTask(QStringLiteral("circle history"),
              services_.circles.logFor(added, QStringLiteral("trusted"), QStringLiteral("Made each a trusted friend")));
    startTask(QStringLiteral("circle history"),
              services_.circles.logFor(removed, QStringLiteral("trusted"), QStringLiteral("Took each off my trusted friends")));
    QStringList parts;
    // names is filled together with added, so one added id means exactly one name.
    if (added.size() == 1) parts.append(names.first() + QStringLiteral(" is a trusted friend"));
    else if (added.size() > 1) parts.append(QString::number(added.size()) + QStringLiteral(" trusted friends added"));
    if (!removed.isEmpty()) parts.append(QString::number(removed.size()) + QStringLiteral(" no longer trusted"));
    NotificationBar::show(this, parts.join(QStringLiteral(" · ")));
}

// Sends the whole of trusted_, so callers change the list before they call. The result is false
// when no list was loaded or the service failed.
QCoro::Task<bool> TrustedZavevidEditor::save(std::optional<int> waitMinutes, std::optional<int> accessMinutes) {
    if (!trusted_) co_return false;
    // Set before the rebuild, which reads it to show the spinner and to disable the add button and
    // the time boxes.
    saving_ = true;
    rebuild();
    bool saved = false;
    try {
        auto saving = guarded(this, services_.trusted.save(*trusted_, 1, waitMinutes, accessMinutes));
        co_await saving;
        saved = true;
    } catch (const std::exception& failure) {
        NotificationBar::show(this, friendlyError(failure));
        // The ticks go back to what the service holds.
        trusted_ = services_.trusted.helpers();
    }
    // Cleared before the rebuild, or the new controls would be drawn disabled.
    saving_ = false;
    rebuild();
    co_return saved;
}

}  // namespace velto
