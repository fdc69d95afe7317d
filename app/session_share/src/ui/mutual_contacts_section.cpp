/*
 * Draws the contacts part of the session page by discarding its whole content and building it
 * again from the controller at every change. What has to outlive a redraw is therefore kept
 * outside the content: ticks, page limits, the everyone filter and the scroll position in fields,
 * the open folds in VeltoFolds, and the people section, which is moved out and back in. Changes of
 * the session arrive at onSession, which redraws and then announces newly received contacts, but
 * only while the section is on screen. Sharing, revealing, asking and loading run as tasks owned
 * by the section.
 */
#include "session_share/src/ui/mutual_contacts_section.h"

#include "device/src/phone_normalizer.h"
#include "device/src/search_terms.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/participant_colors.h"
#include "session_share/src/ui/session_games.h"
#include "session_share/src/ui/session_widgets.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/plain_parts.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QString sectionArea = QStringLiteral("contacts section");
constexpr int contactsIconSide = 16;
constexpr int frameMs = 16;

// How many received contacts of each session were announced on screen, kept per controller so
// that a section made again does not announce them twice; a controller's count goes with it.
QHash<const QObject*, qsizetype>& announced() {
    static QHash<const QObject*, qsizetype> counts;
    return counts;
}

void setAnnounced(SessionController* controller, qsizetype count) {
    // Connected only at the first count for this controller, so there is one handler for each. The
    // entry has to go with the controller, since the key is its address: a later controller at the
    // same address would otherwise start with the old count and its first contacts would pass
    // unannounced.
    if (!announced().contains(controller))
        QObject::connect(controller, &QObject::destroyed, [controller] { announced().remove(controller); });
    announced()[controller] = count;
}

QString showMoreLabel(qsizetype left) {
    return QStringLiteral("Show more (") + QString::number(left) + QStringLiteral(" left)");
}

}  // namespace

MutualContactsSection::MutualContactsSection(SessionController* controller, QWidget* peopleSection, QWidget* parent)
    : QWidget(parent), people_(peopleSection), search_(new TextController({}, this)) {
    column_ = flushColumn(this, Theme::of(parent).metrics.spacing.s);
    searchField_ = new VeltoSearchField(search_, QStringLiteral("Search these contacts"), this);
    column_->addWidget(searchField_);
    if (people_) people_->setParent(this);
    connect(search_, &TextController::changed, this, &MutualContactsSection::searchChanged);
    setController(controller);
    // Runs once the constructor is done and the event loop turns, when the section may already be
    // on screen, so contacts received before it was made are announced too.
    QTimer::singleShot(0, this, [this] { onSession(); });
}

// Qt would drop these connections by itself, but only in QObject's destructor, when the fields of
// this class are already gone. Cutting them here keeps a late signal from reaching a redraw that
// uses them.
MutualContactsSection::~MutualContactsSection() {
    for (const auto& connection : listening_) disconnect(connection);
}

// May be called again with the same controller, with another or with null. The old connections go
// first, so a former session can't redraw this section and the same one is not heard twice. Ticks
// are dropped only when a different controller takes the place of an earlier one; calling it with
// the same one keeps them.
void MutualContactsSection::setController(SessionController* controller) {
    const bool other = controller != controller_;
    for (const auto& connection : listening_) disconnect(connection);
    listening_.clear();
    if (other && controller_) ticked_.clear();
    controller_ = controller;
    holders_.clear();
    if (controller) {
        listening_.append(connect(controller, &Listenable::changed, this, &MutualContactsSection::onSession));
        listening_.append(
            connect(&controller->contacts().hiddenSeats(), &Listenable::changed, this, &MutualContactsSection::redraw));
    }
    redraw();
}

// Names a contact by its id and first number, for example "7|+15550199", so a tick stays with its
// contact when a new result puts the rows in another order. A contact without numbers gives "7|",
// as value(0) returns an empty string there.
QString MutualContactsSection::keyOf(const MutualContact& contact) {
    return contact.entry.id + u'|' + contact.numbers.value(0);
}

QList<MutualContact> visibleMutual(const MatchResult& result, const QSet<int>& hiddenSeats, bool everyoneOnly,
                                   const QString& search) {
    const SearchTerms terms(search);
    // The switch is drawn only with two or more peers, but everyoneOnly_ may still be on from when
    // there were more. With one peer left it is ignored here, as the member could not turn it off.
    const bool everyone = everyoneOnly && result.peers.size() > 1;
    QList<MutualContact> shown;
    for (const MutualContact& contact : result.mutual) {
        // Only the counts are compared, which is enough as long as a contact lists no peer
        // position twice.
        if (everyone && contact.peers.size() != result.peers.size()) continue;
        // A contact goes only when all its holders are hidden: held by seats 1 and 2, it stays
        // while just seat 1 is hidden and goes when both are. A position outside the peer list
        // counts as hidden.
        if (!hiddenSeats.isEmpty() && std::none_of(contact.peers.begin(), contact.peers.end(), [&](int position) {
                return position >= 0 && position < result.peers.size() &&
                       !hiddenSeats.contains(result.peers[position].seat);
            }))
            continue;
        // The search also looks at what the others call the contact, so a row can be found by a
        // name that is not the member's own for it.
        if (!terms.terms().isEmpty()) {
            QList<std::optional<QString>> names{contact.entry.name};
            for (const PeerLabel& label : contact.labels) names.append(label.label);
            if (!terms.matches(names, contact.numbers)) continue;
        }
        shown.append(contact);
    }
    return shown;
}

QList<MutualContact> MutualContactsSection::visible() const {
    if (!controller_ || !controller_->contacts().result()) return {};
    return visibleMutual(*controller_->contacts().result(), controller_->contacts().hiddenSeats().value(), everyoneOnly_, search_->text());
}

// The index is built again only when the result or the participants' ids changed, so a redraw for
// a tick, a fold or a search can use the last one.
const HolderIndex& MutualContactsSection::holders() {
    return holders_.of(controller_->participants(), controller_->contacts().result());
}

// Both lists go back to their first page, since a limit raised with "Show more" belonged to the
// former matches.
void MutualContactsSection::searchChanged() {
    mutualLimit_ = pageSize;
    yoursLimit_ = pageSize;
    redraw();
}

// Only the button's words change here. A full redraw would replace the check box the member has
// just pressed.
void MutualContactsSection::setTicked(const QString& key, bool on) {
    if (on) ticked_.insert(key);
    else ticked_.remove(key);
    updateRevealLabel();
}

// The number counts ticked contacts that are also shown, as only those would be revealed. With
// three ticked and a search that leaves one of them, the button reads "Reveal (1) to…". The
// wording without a number comes back only when nothing is ticked at all, shown or not.
void MutualContactsSection::updateRevealLabel() {
    if (!reveal_) return;
    int count = 0;
    for (const MutualContact& contact : visible()) count += ticked_.contains(keyOf(contact));
    const QString label = ticked_.isEmpty() ? QStringLiteral("Reveal mutual contacts to\u2026")
                                            : QStringLiteral("Reveal (") + QString::number(count) +
                                                  QStringLiteral(") to\u2026");
    reveal_->setText(label);
    reveal_->setAccessibleName(label);
}

void MutualContactsSection::onSession() {
    redraw();
    // Contacts that come while the section is not on screen are announced when it is again.
    if (!controller_ || !isVisible()) return;
    SessionController* controller = controller_;
    const QList<SharedContact>& received = controller->sharedContacts().receivedContacts();
    const qsizetype count = received.size();
    const qsizetype before = announced().value(controller, 0);
    // Nothing is new, as when the change was about something else in the session.
    if (before >= count) return;
    // Noted before the question or the bar appears, so a further change of the session while the
    // member is still reading does not announce the same contacts again.
    setAnnounced(controller, count);
    // One new contact is asked about directly, several get a bar with a count: from 2 to 3
    // received asks about the third, from 2 to 5 says that 3 were shared.
    if (count - before == 1) {
        startOwnedTask(this, sectionArea, [this, newest = received.last()] { return askSave(newest); });
        return;
    }
    NotificationBar::show(this,
                          received.last().senderName + QStringLiteral(" shared ") + QString::number(count - before) +
                              QStringLiteral(" contacts with you."),
                          {.action = BannerAction{QStringLiteral("View"),
                                                  guardedCallback(this, [this] { showSharedWithYou(); })}});
}

void MutualContactsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Left to the next turn of the event loop, so the content is not rebuilt in the middle of the
    // show event. The section may be hidden again by then, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) onSession();
    });
}

QCoro::Task<> MutualContactsSection::askSave(SharedContact contact) {
    auto asking = guarded(this, askSaveSharedContact(this, std::move(contact)));
    co_await asking;
    // The member may have saved the contact, so the tiles are made anew to show it.
    redraw();
}

void MutualContactsSection::showSharedWithYou() {
    // The fold is opened before the redraw, so the card is already built as an open one. The
    // scroll has to wait for the event loop, because the new card has no place in the page yet.
    VeltoFolds::instance().set(sharedFold, true);
    ++sharedGeneration_;
    redraw();
    QTimer::singleShot(0, this, [this] { scrollToShared(); });
}

void MutualContactsSection::scrollToShared() {
    if (!sharedCard_) return;
    QScrollArea* page = nullptr;
    // Takes the nearest scroll area above the section. The box around the mutual rows is inside
    // the section, so it is never met on this way up.
    for (QWidget* up = parentWidget(); up && !page; up = up->parentWidget()) page = qobject_cast<QScrollArea*>(up);
    if (!page || !page->widget()) return;
    // The fresh card's place is known once the pending layouts ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QScrollBar* bar = page->verticalScrollBar();
    // The card may still be growing open: every step aims at where its top is now.
    QPointer<VeltoFoldCard> card = sharedCard_;
    QPointer<QWidget> list = page->widget();
    // The card's top in page coordinates, held within what the bar can reach: a top at 900 with a
    // maximum of 700 gives 700. If the card or the page is gone, the bar's present value is
    // returned and nothing moves.
    auto target = [bar, card, list] {
        if (!card || !list) return bar->value();
        return std::clamp(card->mapTo(list, QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    };
    if (!Animations::enabled()) {
        bar->setValue(target());
        return;
    }
    auto* sliding = new QPropertyAnimation(bar, "value", this);
    sliding->setDuration(scrollMs);
    sliding->setStartValue(bar->value());
    sliding->setEndValue(target());
    sliding->setEasingCurve(QEasingCurve::InOutCubic);
    // Stepped on the project clock rather than Qt's animation timer, so tests step it too.
    auto* ticks = new WidgetTimer(sliding);
    // Shared because the step function needs the same count at every call. The last step is cut to
    // scrollMs, so the slide ends exactly on the target rather than a part of a frame past it.
    auto elapsed = std::make_shared<int>(0);
    ticks->startPeriodic(frameMs, [bar, sliding, ticks, elapsed, target] {
        *elapsed = std::min(*elapsed + frameMs, scrollMs);
        sliding->setEndValue(target());
        // A stopped animation only works out its value; the bar is moved here.
        sliding->setCurrentTime(*elapsed);
        bar->setValue(sliding->currentValue().toInt());
        if (*elapsed < scrollMs) return;
        // Stopped first, since deleteLater leaves the animation and its timer alive until the
        // event loop turns, and another step could come before that.
        ticks->cancel();
        sliding->deleteLater();
    });
}

// An empty function means the tile gets no share button. That is the answer for a contact without
// numbers and when everyone present is already a holder. Someone who is present but whose digests
// have not arrived can't be known as a holder, so they still count as a person to share with.
std::function<void()> MutualContactsSection::shareFor(const MutualContact& contact) {
    if (!controller_ || contact.numbers.isEmpty()) return {};
    const QSet<QString> holding = holdersOfMutual(*controller_, contact);
    const QList<Participant> everyone = controller_->participants();
    if (std::none_of(everyone.begin(), everyone.end(),
                     [&](const Participant& one) { return one.present && !holding.contains(one.id); }))
        return {};
    // Made with the mutual contact's own list of numbers instead of the entry's, and with the last
    // two fields left empty, so nothing else of the entry is handed to the flow.
    const ContactEntry entry{contact.entry.id, contact.entry.name, contact.numbers, {}, {}};
    QPointer<SessionController> session = controller_;
    return [this, session, entry, holding] {
        if (!session) return;
        startOwnedTask(this, sectionArea, [this, session, entry, holding] {
            return shareContactFlow(this, session.data(), entry, holding);
        });
    };
}

void MutualContactsSection::redraw() {
    // Read only when there was a box. If a search leaves no rows for a while, the last position is
    // kept and used again when rows come back.
    if (rowsBox_) mutualScroll_ = rowsBox_->verticalScrollBar()->value();
    // A control the member is on keeps the focus across the redraw, found again by its name.
    QString focused;
    if (QWidget* on = QApplication::focusWidget(); on && content_ && content_->isAncestorOf(on))
        focused = on->accessibleName();
    if (content_) {
        // Must come before the content is discarded: the people section is its child by now and
        // would be deleted with it.
        if (people_) people_->setParent(this);
        content_->hide();
        // Deleted later, not at once, because a redraw can be started by a signal from a widget
        // inside this content. It is hidden first so that the old and the new content are not seen
        // together.
        content_->deleteLater();
        content_ = nullptr;
    }
    // These point into the content just discarded. Other methods take null to mean that there is
    // no such control, so they are cleared before any of them can run.
    reveal_ = nullptr;
    rowsBox_ = nullptr;
    sharedCard_ = nullptr;
    if (!controller_) {
        searchField_->hide();
        return;
    }
    const Theme& theme = Theme::of(this);
    const Spacing& gap = theme.metrics.spacing;
    // Before the first comparison there is no result. An empty one stands in, with no peers and no
    // contacts, so the section says that nobody else is here yet.
    const MatchResult result = controller_->contacts().result().value_or(MatchResult::empty());
    const QList<ContactEntry> own = yourContacts(*controller_, search_->text());
    // The field stays while it holds text, even if nothing matches; otherwise the member could not
    // clear a search that emptied the lists.
    searchField_->setVisible(result.mutualCount() > 0 || !own.isEmpty() || !search_->text().isEmpty());

    content_ = new QWidget(this);
    QVBoxLayout* column = flushColumn(content_);
    VeltoFolds& folds = VeltoFolds::instance();

    auto* mutual = new VeltoFoldCard(
        folds, mutualFold,
        {.icon = QStringLiteral("people"),
         .title = QStringLiteral("Mutual Connections (") + QString::number(result.mutualCount()) + u')',
         .subtitle = result.mutualCount() > 0 ? result.sharedPhrase() : QString(),
         .body = mutualBody(result, content_)},
        std::nullopt, true, content_);
    column->addWidget(mutual);
    column->addSpacing(gap.s);
    if (people_) {
        column->addWidget(people_);
        // Qt hides a widget when it gets a new parent, so the people section has to be shown again
        // after each move.
        people_->show();
        column->addSpacing(gap.s);
    }
    // The count here is of the contacts the search left, while the title of the mutual card counts
    // the whole result whatever the search or filters.
    auto* yours = new VeltoFoldCard(folds, yoursFold,
                                    {.icon = QStringLiteral("lock"),
                                     .title = QStringLiteral("Your contacts (Only visible to you)"),
                                     .subtitle = QString::number(own.size()),
                                     .body = yoursBody(own, content_)},
                                    std::nullopt, false, content_);
    column->addWidget(yours);
    const QList<QList<SharedContact>> groups = mergeShared(controller_->sharedContacts().receivedContacts());
    if (!groups.isEmpty()) {
        column->addSpacing(gap.s);
        sharedCard_ = new VeltoFoldCard(folds, sharedFold,
                                        {.icon = QStringLiteral("inbox"),
                                         .title = QStringLiteral("Shared with you"),
                                         .subtitle = QString::number(groups.size()),
                                         .body = sharedBody(content_)},
                                        std::nullopt, false, content_);
        sharedCard_->setObjectName(QStringLiteral("shared") + QString::number(sharedGeneration_));
        column->addWidget(sharedCard_);
    }
    column->addSpacing(gap.m);
    const bool hosting = controller_->role() == SessionRole::hub;
    column->addWidget(mutedSmallLine(
        (hosting ? QStringLiteral("This list exists only on this device and disappears when you end the session.")
                 : QStringLiteral("This list exists only on this device and disappears when you leave.")) +
            QStringLiteral(" It shows only contacts saved here. People who allowed it are remembered, with the numbers "
                           "you have ve vudari, in Past mutual connections on this device."),
        content_, true));
    column_->addWidget(content_);
    // Takes the first widget with the same accessible name that can have the focus. The search
    // field is outside the content and keeps its focus through a redraw by itself.
    if (!focused.isEmpty())
        for (QWidget* one : content_->findChildren<QWidget*>())
            if (one->accessibleName() == focused && one->focusPolicy() != Qt::NoFocus) {
                one->setFocus();
                break;
            }
    if (rowsBox_) {
        QPointer<QScrollArea> box = rowsBox_;
        const int at = mutualScroll_;
        // The new box has no scroll range until its layout ran, so a value set now would be cut to
        // 0. Another redraw may replace the box before then, hence the guarded pointer.
        QTimer::singleShot(0, this, [box, at] {
            if (box) box->verticalScrollBar()->setValue(at);
        });
    }
}

// Gives one of three bodies: words for a result without contacts, words for contacts that are all
// filtered away, or the rows in a box of their own. Only the last sets rowsBox_. The switch, the
// reveal button and the tick boxes need two or more peers; with one there is nobody to choose
// between.
QWidget* MutualContactsSection::mutualBody(const MatchResult& result, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const Spacing& gap = theme.metrics.spacing;
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, gap.s);
    if (result.mutualCount() == 0) {
        if (result.peers.isEmpty()) {
            column->addWidget(new VeltoIcon(QStringLiteral("person_search"), 40, theme.mutedText(), body), 0,
                              Qt::AlignHCenter);
            column->addWidget(mutedSmallLine(QStringLiteral("Nobody else here yet."), body, true));
        } else {
            auto* none = new QLabel(QStringLiteral("No contacts ve vudari with ") + result.peerNames() + u'.', body);
            // The text holds the peers' names, and a label left to guess would read a name with
            // tags in it as markup.
            none->setTextFormat(Qt::PlainText);
            none->setWordWrap(true);
            none->setAlignment(Qt::AlignHCenter);
            theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(none);
            column->addWidget(none);
            column->addWidget(mutedSmallLine(
                QStringLiteral("If you expected some, check that every device uses the same default country code in "
                               "Settings: a number saved as 555-0199 on one phone and +1 555-0199 on another only "
                               "matches when the country codes agree."),
                body, true));
        }
        return body;
    }
    const bool several = result.peers.size() > 1;
    const QList<MutualContact> shown = visible();
    if (several) {
        auto* line = new QHBoxLayout;
        auto* words = new QLabel(QStringLiteral("Only contacts everyone has"), body);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(words);
        line->addWidget(words, 1);
        auto* toggle = new ToggleSwitch(everyoneOnly_, body);
        toggle->setAccessibleName(QStringLiteral("Only contacts everyone has"));
        connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) {
            everyoneOnly_ = on;
            // The redraw discards the very switch whose signal is being handled, so it waits until
            // that signal is done.
            QTimer::singleShot(0, this, [this] { redraw(); });
        });
        line->addWidget(toggle);
        column->addLayout(line);
        auto* reveal = new VeltoButton(VeltoButton::Kind::outlined, QString(), QStringLiteral("visibility"), body);
        // Has to be set before updateRevealLabel, which returns at once without a button; the
        // button is made with empty text and would stay blank.
        reveal_ = reveal;
        updateRevealLabel();
        connect(reveal, &QPushButton::clicked, this, [this] {
            // The shown contacts are worked out at the click, so the menu deals with the filters
            // and search of that moment.
            startOwnedTask(this, sectionArea, [this] { return revealMenu(visible()); });
        });
        column->addWidget(reveal);
    }
    if (shown.isEmpty()) {
        // Several filters can empty the list together, and the first that applies is named: the
        // everyone filter, then the search, then the hidden people, which is the only cause left.
        column->addWidget(mutedSmallLine(everyoneOnly_ && several ? QStringLiteral("Nobody here is in everyone\u2019s contacts.")
                                    : !search_->text().isEmpty()
                                        ? QStringLiteral("No contacts match your search.")
                                        : QStringLiteral("Everyone with these contacts is hidden. Tap a name above to "
                                                         "show them."),
                                    body, true));
        return body;
    }
    auto* rows = new QWidget;
    QVBoxLayout* list = flushColumn(rows);
    const bool hosting = controller_->role() == SessionRole::hub;
    const qsizetype count = std::min<qsizetype>(shown.size(), mutualLimit_);
    for (qsizetype at = 0; at < count; ++at) {
        const MutualContact& contact = shown[at];
        if (at > 0) list->addWidget(rowDivider(rows));
        MutualContactTile::Parts parts{.contact = contact, .peers = result.peers, .mySeat = controller_->mySeat(),
                                       .dots = several};
        if (several) {
            const QString key = keyOf(contact);
            parts.ticked = ticked_.contains(key);
            parts.onTick = guardedCallback(this, [this, key](bool on) { setTicked(key, on); });
        }
        // Only the host gets the ask button, and only for a contact that has digests and at least
        // one person who can be asked about it.
        if (hosting && !contact.digests.isEmpty() && !storyCandidates(*controller_, contact).isEmpty()) {
            QPointer<SessionController> session = controller_;
            parts.ask = [this, session, contact] {
                if (!session) return;
                startOwnedTask(this, sectionArea, [this, session, contact] { return askAboutContact(this, *session, contact); });
            };
        }
        parts.share = shareFor(contact);
        list->addWidget(new MutualContactTile(std::move(parts), rows));
    }
    if (shown.size() > count) {
        QPushButton* more =
            flatTextButton(showMoreLabel(shown.size() - count), QString(), theme.scheme.primary, contactsIconSide, rows);
        // The raised limit lasts through later redraws until the search text changes.
        connect(more, &QPushButton::clicked, this, [this] {
            mutualLimit_ += pageSize;
            QTimer::singleShot(0, this, [this] { redraw(); });
        });
        list->addWidget(more, 0, Qt::AlignHCenter);
    }
    auto* box = new QScrollArea(body);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setWidget(rows);
    // setWidget turns on background filling for the widget it takes, so this has to come after it
    // for the card's own colour to show through.
    box->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    box->setMaximumHeight(rowsBoxHeight);
    // A few rows make the box just as high as they are; more than fit in rowsBoxHeight are
    // scrolled inside it.
    box->setMinimumHeight(std::min(rowsBoxHeight, rows->sizeHint().height()));
    rowsBox_ = box;
    column->addWidget(box);
    return body;
}

QWidget* MutualContactsSection::yoursBody(const QList<ContactEntry>& own, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.xs);
    auto* load = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Load contacts from VCF"),
                                 QStringLiteral("upload_file"), body);
    connect(load, &QPushButton::clicked, this, [this] { startOwnedTask(this, sectionArea, [this] { return loadVcf(); }); });
    column->addWidget(load);
    if (own.isEmpty())
        column->addWidget(mutedSmallLine(search_->text().isEmpty() ? QStringLiteral("No contacts of yours are here yet.")
                                                              : QStringLiteral("None of yours match your search."),
                                    body, true));
    const HolderIndex& index = holders();
    const qsizetype count = std::min<qsizetype>(own.size(), yoursLimit_);
    // Each row gets the ids of those who already have any of its numbers. Only the rows of the
    // open pages are worked out, not the whole list.
    for (qsizetype at = 0; at < count; ++at)
        column->addWidget(new YourContactTile(own[at], controller_, holdersOf(index, own[at]), body));
    if (own.size() > count) {
        QPushButton* more =
            flatTextButton(showMoreLabel(own.size() - count), QString(), theme.scheme.primary, contactsIconSide, body);
        connect(more, &QPushButton::clicked, this, [this] {
            yoursLimit_ += pageSize;
            QTimer::singleShot(0, this, [this] { redraw(); });
        });
        column->addWidget(more, 0, Qt::AlignHCenter);
    }
    return body;
}

QWidget* MutualContactsSection::sharedBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body);
    const QList<QList<SharedContact>> groups = mergeShared(controller_->sharedContacts().receivedContacts());
    // The groups are in the order their first contact came, so walking backwards puts the latest
    // group on top. A further contact for a known number joins its group without moving it:
    // received as A, B, A, the list shows B and then A.
    for (auto group = groups.crbegin(); group != groups.crend(); ++group)
        column->addWidget(new SharedWithYouTile(group->first(), *group, body));
    return body;
}

// Takes the list by value, as the menu stays open across a wait in which a redraw may work out
// another. Ticked contacts that are not in the list are left out, so nothing is revealed that the
// member could not see when opening the menu.
QCoro::Task<> MutualContactsSection::revealMenu(QList<MutualContact> shown) {
    QList<MutualContact> ticked;
    for (const MutualContact& contact : shown)
        if (ticked_.contains(keyOf(contact))) ticked.append(contact);
    const bool all = !shown.isEmpty() && ticked.size() == shown.size();
    const QString title = ticked.isEmpty() ? QStringLiteral("Reveal")
                          : ticked.size() == 1
                              ? QStringLiteral("Reveal 1 contact")
                              : QStringLiteral("Reveal ") + QString::number(ticked.size()) + QStringLiteral(" contacts");
    ShowMenuSheet menu{
        .items = {{.icon = all ? QStringLiteral("check_box_outline_blank") : QStringLiteral("select_all"),
                   .title = all ? QStringLiteral("Clear all") : QStringLiteral("Select all"),
                   .value = QStringLiteral("all")},
                  {.icon = QStringLiteral("badge"),
                   .title = QStringLiteral("Contact name only"),
                   .value = QStringLiteral("name"),
                   .enabled = !ticked.isEmpty()},
                  {.icon = QStringLiteral("contact_phone"),
                   .title = QStringLiteral("Name and number"),
                   .value = QStringLiteral("number"),
                   .enabled = !ticked.isEmpty()}},
        .title = title};
    auto choosing = guarded(this, showVeltoMenuSheet<QString>(this, std::move(menu)));
    const std::optional<QString> chosen = co_await choosing;
    // The session may have gone while the menu was open, so the controller is checked again after
    // the wait.
    if (!chosen || !controller_) co_return;
    if (*chosen == QLatin1String("all")) {
        // Clearing drops every tick, also those on contacts a filter hides, while selecting adds
        // only the shown ones to what was ticked. Either way the menu closes, and revealing takes
        // a second opening of it.
        if (all) ticked_.clear();
        else
            for (const MutualContact& contact : shown) ticked_.insert(keyOf(contact));
        redraw();
        co_return;
    }
    auto revealing = guarded(this, revealContactsFlow(this, controller_, ticked, *chosen == QLatin1String("number")));
    co_await revealing;
}

QCoro::Task<> MutualContactsSection::loadVcf() {
    if (!controller_) co_return;
    try {
        auto loading = guarded(this, controller_->contacts().useVcfFile());
        const std::optional<int> count = co_await loading;
        // Without a count no comparison has begun, so the task ends without a message.
        if (!count) co_return;
        NotificationBar::show(this, QStringLiteral("Comparing ") + QString::number(*count) +
                                        QStringLiteral(" contacts from the file with everyone here."));
    } catch (const PairingException& error) {
        // This kind of error brings its own sentence for the member; other standard exceptions get
        // their words from friendlyError. Both end in the bar, so the owned task does not fail
        // with them.
        NotificationBar::show(this, error.sentence());
    } catch (const std::exception&) {
        NotificationBar::show(this, friendlyError(std::current_exception()));
    }
}

}  // namespace velto
