/*
 * Finds out who in a session already holds a contact, offers it to those who don't, and saves
 * contacts received from others. The holder lookups turn the peer positions of a match result into
 * participant ids, and the share and reveal flows use such ids to leave out people who have the
 * contact. Both flows ask who, then ask for a yes, and send through the controller's
 * sharedContacts() last. They suspend while a dialog is open, so after each answer they check
 * again that the page and the session still exist. Saving from the dialog or from the tile ends in
 * saveSharedContact(), which records the number in a set that lasts for the run.
 */
#include "session_share/src/ui/contact_flows.h"

#include "contacts_write/src/vcard_contacts_writer.h"
#include "device/src/phone_normalizer.h"
#include "device/src/search_terms.h"
#include "session_share/src/ui/participant_colors.h"
#include "session_share/src/ui/session_dialogs.h"
#include "session_share/src/ui/session_texts.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/plain_parts.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace velto {

namespace {

const QString area = QStringLiteral("contact flows");
constexpr int pickerWidth = 320;
constexpr int senderDot = 10;
constexpr int iconSize = 18;

// Numbers of received contacts saved during this run; never stored.
QSet<QString>& savedShared() {
    // Built on first use and kept until the process ends. Entries are the number text exactly as
    // it was received, so a lookup with the same number in another format finds nothing.
    static QSet<QString> numbers;
    return numbers;
}

QStringList namesOf(const QList<Participant>& people) {
    QStringList names;
    for (const Participant& one : people) names.append(one.name);
    return names;
}

void banner(const QWidget* context, const QString& text) { NotificationBar::show(context, text); }

// One tick row: the box at the start, the title in its colour and a muted subtitle.
struct TickItem {
    QString title;
    QColor colour;
    QString subtitle{};
};

// A column of tick rows for a dialog. The positions it reports index the list of items it was
// built from, so the caller must keep that list in the same order. Call setNext() once after
// construction: it also brings "Select all" in line with the rows ticked at the start.
class TickPicker : public QWidget {
public:
    TickPicker(const QList<TickItem>& items, bool allTicked, QWidget* parent) : QWidget(parent) {
        const Theme& theme = Theme::of(parent);
        setFixedWidth(pickerWidth);
        QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.xs);
        // With a single row "Select all" would only repeat it, so all_ stays null and changed()
        // has to test for that.
        if (items.size() >= 2) {
            all_ = new QCheckBox(QStringLiteral("Select all"), this);
            all_->setTristate(true);
            all_->setAccessibleName(QStringLiteral("Select all"));
            theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(all_);
            // A click moves the tri-state box on by itself, so its own new state is ignored and
            // the rows decide. With 2 of 3 ticked, every is false and all three become ticked;
            // with 3 of 3 ticked, all are cleared. The clicked signal comes from the user and not
            // from setCheckState(), so changed() can't set this off again.
            connect(all_, &QCheckBox::clicked, this, [this] {
                const bool every = std::all_of(boxes_.begin(), boxes_.end(), [](QCheckBox* box) { return box->isChecked(); });
                for (QCheckBox* box : boxes_) box->setChecked(!every);
                changed();
            });
            column->addWidget(all_);
            column->addWidget(outlineDivider(this));
        }
        for (const TickItem& item : items) {
            auto* row = new QWidget(this);
            QHBoxLayout* line = flushRow(row, theme.metrics.spacing.s);
            auto* box = new QCheckBox(row);
            box->setAccessibleName(item.title);
            // A lone item starts ticked whatever allTicked says, so that the user only has to
            // press Next.
            box->setChecked(allTicked || items.size() == 1);
            // Connected after setChecked(), so the starting tick doesn't run changed() while
            // boxes_ is still being filled.
            connect(box, &QCheckBox::toggled, this, [this] { changed(); });
            line->addWidget(box, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(new VeltoNameText(item.title, item.colour, theme.text.bodyLarge, row));
            if (!item.subtitle.isEmpty())
                texts->addWidget(sessionText(item.subtitle, theme.text.bodySmall.withColour(theme.mutedText()), row));
            line->addLayout(texts, 1);
            column->addWidget(row);
            // Appended in item order, which is what lets ticked() give back item positions.
            boxes_.append(box);
        }
    }

    QList<int> ticked() const {
        QList<int> positions;
        for (int at = 0; at < boxes_.size(); ++at)
            if (boxes_[at]->isChecked()) positions.append(at);
        return positions;
    }
    void setNext(QPushButton* next) {
        next_ = next;
        changed();
    }

private:
    // Derives the state of "Select all" and of Next from the rows, and runs after each toggle. For
    // three rows, 0 ticked gives unchecked with Next disabled, 1 or 2 give partly checked, and 3
    // give checked.
    void changed() {
        const qsizetype count = ticked().size();
        if (all_) {
            const QSignalBlocker quiet(all_);
            all_->setCheckState(count == 0                  ? Qt::Unchecked
                                : count == boxes_.size() ? Qt::Checked
                                                         : Qt::PartiallyChecked);
        }
        if (next_) next_->setEnabled(count > 0);
    }

    QCheckBox* all_ = nullptr;
    QList<QCheckBox*> boxes_;
    QPointer<QPushButton> next_;
};

}  // namespace

// The name goes into the tooltip and the accessible name, because the painted dot shows nothing
// but a colour.
SeatDot::SeatDot(QColor colour, QString name, int diameter, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedSize(diameter, diameter);
    setToolTip(name);
    setAccessibleName(name);
}

void SeatDot::paintEvent(QPaintEvent*) {
    FillPainter painter(this, colour_);
    painter.drawEllipse(QRectF(rect()));
}

// Gives the ready participants in seat order. That order matters beyond display: the peers of a
// MutualContact are read as positions in this list. If the ready people have seats 5, 2 and 9, the
// list runs 2, 5, 9, and peers {0, 2} mean seats 2 and 9. Changing the filter or the sort would
// credit contacts to the wrong people.
QList<Participant> readyParticipants(const SessionController& controller) {
    QList<Participant> ready;
    for (const Participant& one : controller.participants())
        if (one.isReady()) ready.append(one);
    std::stable_sort(ready.begin(), ready.end(), [](const Participant& a, const Participant& b) {
        return SessionController::seatFor(a.id) < SessionController::seatFor(b.id);
    });
    return ready;
}

QSet<QString> holdersOfMutual(const SessionController& controller, const MutualContact& contact) {
    const QList<Participant> ready = readyParticipants(controller);
    QSet<QString> holders;
    // Positions outside the current list are skipped, so a peer without a matching ready
    // participant adds no holder.
    for (int position : contact.peers)
        if (position >= 0 && position < ready.size()) holders.insert(ready[position].id);
    return holders;
}

HolderIndex holderIndex(const SessionController& controller, const MatchResult& result) {
    return holderIndex(readyParticipants(controller), result);
}

HolderIndex holderIndex(const QList<Participant>& ready, const MatchResult& result) { return {ready, result}; }

// Turns the result round, from contacts with peers to numbers with peers, so that a contact's
// holders are found by hash lookup instead of a walk through all mutual contacts. The ready list
// must be in the order readyParticipants() gives, since ids_ is indexed by peer position.
HolderIndex::HolderIndex(const QList<Participant>& ready, const MatchResult& result) {
    for (const Participant& one : ready) ids_.append(one.id);
    positions_.reserve(result.mutual.size());
    for (const MutualContact& contact : result.mutual)
        for (const QString& number : contact.numbers) {
            // The lookup creates an empty list for a new number. A number found in several mutual
            // contacts gathers the peers of them all: {0, 1} and then {1, 2} leave 0, 1, 1, 2. The
            // repeat does no harm because holdersOf() collects ids in a set.
            QList<int>& held = positions_[number];
            if (held.isEmpty())
                held = contact.peers;
            else
                held.append(contact.peers);
        }
}

// Unites the holders of all the given numbers, so someone who has just one of them counts as a
// holder. Numbers are compared as exact text and must therefore be written as they are in the
// match result.
QSet<QString> HolderIndex::holdersOf(const QStringList& numbers) const {
    QSet<QString> holders;
    for (const QString& number : numbers) {
        const auto found = positions_.constFind(number);
        if (found == positions_.constEnd()) continue;
        for (int position : *found)
            if (position >= 0 && position < ids_.size()) holders.insert(ids_[position]);
    }
    return holders;
}

// Returns the kept index while the participant ids, in their order, and the result are the same as
// at the last build. The reference points into the cache, and the next rebuild overwrites what it
// refers to, so don't hold on to it across calls.
const HolderIndex& HolderIndexCache::of(const QList<Participant>& participants,
                                        const std::optional<MatchResult>& result) {
    QStringList ids;
    for (const Participant& one : participants) ids.append(one.id);
    const QString key = ids.join(u',');
    // The built_ flag forces the first build, even when that first call brings no participants and
    // therefore an empty key.
    if (built_ && key == ids_ && result_ == result) return index_;
    QList<Participant> ready;
    for (const Participant& one : participants)
        if (one.isReady()) ready.append(one);
    // Has to stay the same filter and order as in readyParticipants(), because peer positions are
    // looked up in this list too. It is repeated here since the cache is given a participant list
    // and not a controller.
    std::stable_sort(ready.begin(), ready.end(), [](const Participant& a, const Participant& b) {
        return SessionController::seatFor(a.id) < SessionController::seatFor(b.id);
    });
    // Without a result yet, the index is built from an empty one and finds no holders for any
    // contact.
    index_ = holderIndex(ready, result.value_or(MatchResult::empty()));
    result_ = result;
    ids_ = key;
    built_ = true;
    return index_;
}

QSet<QString> holdersOf(const HolderIndex& index, const ContactEntry& entry) { return index.holdersOf(entry.numbers); }

// Keeps the order of ownEntries(). Entries without an id or without a number are left out before
// the search is applied, so no query can bring them up.
QList<ContactEntry> yourContacts(const SessionController& controller, const QString& query) {
    const SearchTerms terms(query);
    QList<ContactEntry> shown;
    for (const ContactEntry& entry : controller.contacts().ownEntries()) {
        if (entry.id.isEmpty() || entry.numbers.isEmpty()) continue;
        if (terms.matches({entry.name}, entry.numbers)) shown.append(entry);
    }
    return shown;
}

// Groups received contacts that stand for the same number, so that one tile can name several
// senders. Groups come in the order their first contact arrived, and so do the contacts within a
// group.
QList<QList<SharedContact>> mergeShared(const QList<SharedContact>& received) {
    QList<QList<SharedContact>> groups;
    QHash<QString, qsizetype> groupOf;
    for (const SharedContact& contact : received) {
        QString key;
        // Only ASCII digits count, while isDigit() alone accepts those of other scripts too. A
        // number written entirely in such digits leaves the key empty and falls back to its raw
        // text below.
        for (QChar c : contact.number)
            if (c.isDigit() && c.unicode() < 128) key.append(c);
        // Comparing the last ten digits lets a number with a country code meet the same one
        // without it: +1 555 010 0199 has 11 digits and becomes 5550100199, as does (555)
        // 010-0199. Shorter numbers are compared whole.
        if (key.size() > 10) key = key.right(10);
        // With no digits to go by, a blank number is grouped by its trimmed, lower-case name, and
        // other text by itself. The "name:" prefix keeps name keys apart from digit keys.
        if (key.isEmpty())
            key = contact.number.trimmed().isEmpty() ? QStringLiteral("name:") + contact.name.trimmed().toLower()
                                                     : contact.number;
        const auto found = groupOf.constFind(key);
        if (found != groupOf.constEnd()) {
            groups[*found].append(contact);
        } else {
            // The size is read before the append, so it is the index the new group is about to
            // get.
            groupOf.insert(key, groups.size());
            groups.append({contact});
        }
    }
    return groups;
}

QString sharedContactName(const SharedContact& contact) {
    return contact.name.isEmpty() ? displayPhone(contact.number) : contact.name;
}

// Joins names for a sentence: "A", "A and B", "A, B and C". No names give an empty string.
QString peopleNames(const QStringList& names) {
    if (names.isEmpty()) return {};
    if (names.size() == 1) return names.first();
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// True only for a number saved in this run; the phone's own contacts are not consulted.
bool sharedNumberSaved(const QString& number) { return savedShared().contains(number); }

// Asks which of the given people to go on with. The result is nullopt when the dialog ends without
// an answer, otherwise the chosen people in the order given. The list is taken by value because it
// is needed again after the dialog, to turn ticked positions back into participants.
QCoro::Task<std::optional<QList<Participant>>> pickSessionPeople(QWidget* context, QList<Participant> people,
                                                                 QString title, bool allTicked) {
    VeltoDialogParts parts;
    parts.builder = [people, title, allTicked](QWidget* parent) -> QWidget* {
        QList<TickItem> items;
        for (const Participant& one : people)
            items.append({one.name, ParticipantColors::seat(SessionController::seatFor(one.id), parent)});
        auto* picker = new TickPicker(items, allTicked, parent);
        DialogAction next{QStringLiteral("Next"), DialogButtonKind::filled, [picker](QWidget* button) {
                              const QList<int> ticked = picker->ticked();
                              // An empty choice never leaves the dialog through Next, even if the
                              // button is pressed while nothing is ticked.
                              if (ticked.isEmpty()) return;
                              Navigator::close(button, QVariant::fromValue(ticked));
                          }};
        auto* frame = new VeltoDialogFrame(
            {.title = title,
             .content = picker,
             .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant()),
                         std::move(next)}},
            parent);
        // Done once the frame has made its buttons. It also sets the starting state, so Next is
        // disabled from the outset when no row is ticked.
        picker->setNext(frame->defaultButton());
        return frame;
    };
    auto asking = veltoDialog<QList<int>>(context, std::move(parts));
    const std::optional<QList<int>> ticked = co_await asking;
    if (!ticked) co_return std::nullopt;
    QList<Participant> chosen;
    for (int at : *ticked)
        if (at >= 0 && at < people.size()) chosen.append(people[at]);
    co_return chosen;
}

// Offers one of the member's own contacts to the people present who lack it. The caller passes the
// ids of those who hold it; someone present but not among them, ready or not, is treated as
// lacking it. An early end is explained by a banner when nobody is present or nobody lacks the
// contact, but cancelling is silent.
QCoro::Task<> shareContactFlow(QWidget* context, SessionController* controller, ContactEntry entry,
                               QSet<QString> holders) {
    // A QPointer turns null if the controller is deleted while a dialog is open, which the raw
    // pointer would not show.
    QPointer<SessionController> session(controller);
    StillShown shown(context);
    if (!session || !shown) co_return;
    QList<Participant> present;
    for (const Participant& one : session->participants())
        if (one.present) present.append(one);
    if (present.isEmpty()) {
        banner(context, QStringLiteral("Nobody else is here to share with."));
        co_return;
    }
    QList<Participant> lacking;
    for (const Participant& one : present)
        if (!holders.contains(one.id)) lacking.append(one);
    if (lacking.isEmpty()) {
        banner(context, QStringLiteral("Everyone here has ") + entry.name + QStringLiteral(" already."));
        co_return;
    }
    auto picking = pickSessionPeople(context, lacking, QStringLiteral("Share ") + entry.name + QStringLiteral(" with"));
    const std::optional<QList<Participant>> chosen = co_await picking;
    if (!chosen || chosen->isEmpty() || !shown || !session) co_return;
    const QString names = peopleNames(namesOf(*chosen));
    // Only the first number is shared, and it is the one shown in the question. An entry without
    // numbers gives an empty string here instead of failing.
    const QString number = entry.numbers.value(0);
    QString words = entry.name + QStringLiteral(" (") + displayPhone(number) + u')';
    if (holders.isEmpty()) words += QStringLiteral(" is not a mutual contact");
    // For a contact nobody holds and two chosen people this reads "X (number) is not a mutual
    // contact: A and B do not have them. Share their name and number with A and B?" If somebody
    // holds it, the middle clause drops out.
    words += QStringLiteral(": ") + names + u' ' + (chosen->size() == 1 ? QStringLiteral("does") : QStringLiteral("do")) +
             QStringLiteral(" not have them. Share their name and number with ") + names + u'?';
    auto asking = veltoConfirm(context, QStringLiteral("Share this contact?"),
                               {.words = words, .confirmLabel = QStringLiteral("Share")});
    const bool yes = co_await asking;
    if (!yes || !shown || !session) co_return;
    session->sharedContacts().shareContact(entry.name, number, *chosen);
    banner(context, QStringLiteral("Shared ") + entry.name + QStringLiteral(" with ") + names + u'.');
}

// Sends the ticked mutual contacts to the chosen people, each person getting just those they lack.
// With withNumbers off, only names go out.
QCoro::Task<> revealContactsFlow(QWidget* context, SessionController* controller, QList<MutualContact> ticked,
                                 bool withNumbers) {
    QPointer<SessionController> session(controller);
    StillShown shown(context);
    if (!session || !shown) co_return;
    if (ticked.isEmpty()) {
        banner(context, QStringLiteral("Tick the contacts to reveal first."));
        co_return;
    }
    // One set per ticked contact, at the same index as in ticked. They are worked out before the
    // first dialog and hold ids, not positions, so people joining or leaving meanwhile can't shift
    // their meaning.
    QList<QSet<QString>> holders;
    for (const MutualContact& contact : ticked) holders.append(holdersOfMutual(*session, contact));
    QList<Participant> candidates;
    for (const Participant& one : session->participants()) {
        if (!one.present) continue;
        // One missing contact is enough to make a person a candidate; only those who hold every
        // ticked contact are left out.
        if (std::any_of(holders.begin(), holders.end(), [&](const QSet<QString>& set) { return !set.contains(one.id); }))
            candidates.append(one);
    }
    if (candidates.isEmpty()) {
        banner(context, QStringLiteral("Everyone here has those contacts already."));
        co_return;
    }
    auto picking = pickSessionPeople(context, candidates,
                                     withNumbers ? QStringLiteral("Reveal names and numbers to")
                                                 : QStringLiteral("Reveal names to"),
                                     true);
    const std::optional<QList<Participant>> chosen = co_await picking;
    if (!chosen || chosen->isEmpty() || !shown || !session) co_return;
    struct Sending {
        Participant person;
        QList<MutualContact> contacts;
    };
    // If X and Y are ticked, A holds X and B holds neither, the plan is Y for A and both for B,
    // and the summary reads "1 to A, 2 to B".
    QList<Sending> plan;
    for (const Participant& person : *chosen) {
        Sending one{person, {}};
        for (qsizetype at = 0; at < ticked.size(); ++at)
            if (!holders[at].contains(person.id)) one.contacts.append(ticked[at]);
        if (!one.contacts.isEmpty()) plan.append(std::move(one));
    }
    if (plan.isEmpty()) {
        banner(context, QStringLiteral("Everyone ticked has those contacts already."));
        co_return;
    }
    QStringList parts;
    for (const Sending& one : plan)
        parts.append(QString::number(one.contacts.size()) + QStringLiteral(" to ") + one.person.name);
    const QString summary = parts.join(QStringLiteral(", "));
    auto asking = veltoConfirm(context, QStringLiteral("Reveal these contacts?"),
                               {.words = QStringLiteral("The contacts you ticked will be sent by ") +
                                         (withNumbers ? QStringLiteral("name and number") : QStringLiteral("name only")) +
                                         QStringLiteral(": ") + summary + u'.',
                                .confirmLabel = QStringLiteral("Reveal")});
    const bool yes = co_await asking;
    if (!yes || !shown || !session) co_return;
    // One call per person and contact, since the lists differ between people. A contact without
    // numbers goes out by name alone even when numbers were asked for.
    for (const Sending& one : plan)
        for (const MutualContact& contact : one.contacts)
            session->sharedContacts().shareContact(contact.entry.name,
                                  withNumbers && !contact.numbers.isEmpty() ? contact.numbers.first() : QString(),
                                  {one.person});
    banner(context, QStringLiteral("Revealed: ") + summary + u'.');
}

// Shows a received contact and offers to save it. When only a name was shared there is nothing to
// save, so the dialog just informs and its one button answers false.
QCoro::Task<> askSaveSharedContact(QWidget* context, SharedContact contact) {
    StillShown shown(context);
    const bool hasNumber = !contact.number.trimmed().isEmpty();
    const QString name = sharedContactName(contact);
    VeltoDialogParts parts;
    parts.builder = [contact, hasNumber, name](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* body = new QWidget(parent);
        QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.s);
        column->addWidget(new VeltoNameText(name, theme.scheme.onSurface, theme.text.titleLarge.withWeight(700), body));
        if (hasNumber) {
            auto* line = new QHBoxLayout;
            line->setSpacing(theme.metrics.spacing.xs);
            line->addWidget(new VeltoIcon(QStringLiteral("phone"), 16, theme.mutedText(), body));
            QLabel* number = sessionText(displayPhone(contact.number), theme.text.bodyMedium.withColour(theme.mutedText()), body);
            number->setWordWrap(false);
            number->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            line->addWidget(number);
            line->addStretch(1);
            column->addLayout(line);
        }
        column->addWidget(sessionText(hasNumber ? QStringLiteral("Save this contact to your phone?")
                                               : QStringLiteral("Only their name was shared, so there is nothing to save."),
                                     theme.text.bodyMedium.withColour(theme.scheme.onSurface), body));
        std::vector<DialogAction> actions;
        if (hasNumber) {
            actions.push_back(DialogAction::closing(QStringLiteral("Not now"), DialogButtonKind::text, false));
            actions.push_back(sessionAction(QStringLiteral("Save"), true));
        } else {
            actions.push_back(sessionAction(QStringLiteral("OK"), false));
        }
        return sessionDialogFrame({.icon = DialogIcon{.glyph = QStringLiteral("contact_phone")},
                                   .title = contact.senderName + QStringLiteral(" shared a contact with you"),
                                   .content = body,
                                   .actions = std::move(actions)},
                                  parent, hasNumber ? QStringLiteral("person_add") : QStringLiteral("check"));
    };
    auto asking = veltoDialog<bool>(context, std::move(parts));
    const std::optional<bool> yes = co_await asking;
    // A dialog closed without an answer counts as a no.
    if (!yes.value_or(false) || !shown) co_return;
    auto saving = saveSharedContact(context, contact);
    co_await saving;
}

// Writes the contact through the vCard writer and tells whether that worked. Callers need no error
// handling for the write itself: an exception there becomes a failed result with a readable
// message.
QCoro::Task<bool> saveSharedContact(QWidget* context, SharedContact contact) {
    StillShown shown(context);
    const QString name = sharedContactName(contact);
    const ContactCard card = ContactCard{.name = name, .phone = contact.number, .email = {}, .facebook = {}}.stamped();
    SaveResult result;
    try {
        auto saving = VCardContactsWriter().saveCard(card);
        result = co_await saving;
    } catch (...) {
        result = SaveResult{.saved = false,
                            .message = QStringLiteral("Could not save ") + name + QStringLiteral(". ") +
                                       friendlyError(std::current_exception())};
    }
    // Recorded before the page is checked, so a save that finishes after the page has gone is
    // still remembered; only the banner depends on the page.
    if (result.saved) savedShared().insert(contact.number);
    // A message from the writer comes first, and the standard sentence is used only for a save
    // without one. A failure without a message shows no banner.
    std::optional<QString> message = result.message;
    if (!message && result.saved) message = QStringLiteral("Saved ") + name + QStringLiteral(" to your contacts.");
    if (message && shown) banner(context, *message);
    co_return result.saved;
}

SharedWithYouTile::SharedWithYouTile(SharedContact first, QList<SharedContact> group, QWidget* parent)
    : QWidget(parent), first_(std::move(first)), group_(std::move(group)) {
    const Theme& theme = Theme::of(parent);
    // An empty group stands for the first contact alone, so the sender loop has at least one
    // entry.
    if (group_.isEmpty()) group_ = {first_};
    QStringList senders;
    QList<int> seats;
    for (const SharedContact& one : group_) {
        // Each sender name is listed once, with the seat of its first contact, however often that
        // sender shared the number. Skipping both appends together keeps senders and seats aligned
        // for the dots below.
        if (senders.contains(one.senderName)) continue;
        senders.append(one.senderName);
        seats.append(one.senderSeat);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    row->setSpacing(theme.metrics.spacing.s);
    auto* dots = new QHBoxLayout;
    dots->setSpacing(theme.metrics.spacing.xxs);
    for (qsizetype at = 0; at < senders.size(); ++at)
        dots->addWidget(new SeatDot(ParticipantColors::seat(seats[at], parent), senders[at], senderDot, this));
    row->addLayout(dots);
    const QString name = sharedContactName(first_);
    const QString subtitle = (hasNumber() ? displayPhone(first_.number) : QStringLiteral("Name only")) +
                             QStringLiteral(" · from ") + senders.join(QStringLiteral(", "));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new VeltoNameText(name, theme.scheme.onSurface, theme.text.bodyLarge, this));
    auto* sub = new VeltoNameText(subtitle, theme.mutedText(), theme.text.bodySmall, this);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    setAccessibleName(name);
    setAccessibleDescription(subtitle);

    auto* copyButton = new QToolButton(this);
    copyButton->setIcon(VeltoIcons::pixmap(QStringLiteral("content_copy"), iconSize, theme.mutedText()));
    copyButton->setAutoRaise(true);
    copyButton->setToolTip(QStringLiteral("Copy"));
    copyButton->setAccessibleName(QStringLiteral("Copy"));
    connect(copyButton, &QToolButton::clicked, this, [this] { copy(); });
    row->addWidget(copyButton);
    // Holds the part that changes between Save and the saved mark. It needs its layout before
    // redraw() runs, which casts that layout to QHBoxLayout.
    end_ = new QWidget(this);
    auto* endLine = new QHBoxLayout(end_);
    endLine->setContentsMargins(0, 0, 0, 0);
    row->addWidget(end_);
    redraw();
}

// Rebuilds the end of the row from the current state: nothing for a name-only contact, a check
// mark once saved, otherwise the Save button, disabled while a save is running.
void SharedWithYouTile::redraw() {
    const Theme& theme = Theme::of(this);
    auto* line = static_cast<QHBoxLayout*>(end_->layout());
    while (QLayoutItem* item = line->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both are disposed of here.
        // The widget goes by deleteLater() because redraw() can run from the click of the very
        // button being removed.
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    // Cleared before the early returns, so save_ doesn't keep pointing at a button that is about
    // to be deleted.
    save_ = nullptr;
    if (!hasNumber()) return;
    if (isSaved()) {
        auto* mark = new VeltoIcon(QStringLiteral("check_circle"), iconSize, theme.scheme.primary, end_);
        mark->setAccessibleName(QStringLiteral("Saved"));
        mark->setToolTip(QStringLiteral("Saved"));
        line->addWidget(mark);
        return;
    }
    save_ = new QPushButton(QStringLiteral("Save"), end_);
    save_->setFlat(true);
    save_->setCursor(Qt::PointingHandCursor);
    save_->setIcon(VeltoIcons::pixmap(QStringLiteral("person_add"), iconSize, theme.scheme.primary));
    save_->setAccessibleName(QStringLiteral("Save"));
    save_->setEnabled(!saving_);
    theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(save_);
    connect(save_, &QPushButton::clicked, this, [this] { startOwnedTask(this, area, [this] { return save(); }); });
    line->addWidget(save_);
}

QCoro::Task<> SharedWithYouTile::save() {
    // Set before redraw(), which then puts a disabled Save button in place, so a second click
    // can't start another save. After the write, the second redraw() shows the outcome; a failed
    // save brings back an enabled button for another try.
    saving_ = true;
    redraw();
    auto saving = guarded(this, saveSharedContact(this, first_));
    const bool saved = co_await saving;
    saving_ = false;
    savedHere_ = saved;
    redraw();
}

void SharedWithYouTile::copy() {
    const QString name = sharedContactName(first_);
    QGuiApplication::clipboard()->setText(hasNumber() ? name + u' ' + displayPhone(first_.number) : name);
    banner(this, QStringLiteral("Copied ") + name + u'.');
}

}  // namespace velto
