/*
 * Shows the people of a session in a fold card, with buttons to poke, befriend and chat.
 * sessionPerson gathers what is known about one participant, personRow turns that into widgets,
 * and redraw rebuilds the whole list whenever the controller, the friends or the trusted contacts
 * report a change. A rebuild can happen while a dialog is open, so click handlers capture copies
 * and start their tasks on the section, which outlives its rows.
 */
#include "session_share/src/ui/session_people.h"

#include "device/src/phone_normalizer.h"
#include "device/src/trusted_contacts.h"
#include "members/src/ui/member_picture.h"
#include "profile/src/ui/member_profile_page.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/session_alerts.h"
#include "session_share/src/ui/session_dialogs.h"
#include "session_share/src/ui/session_widgets.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

const QString peopleArea = QStringLiteral("session people");
// Half the side of a picture: avatars are 40 by 40.
constexpr int pictureRadius = 20;
constexpr int raiseHandIconSide = 20;

// A round badge with an icon, for people without a member picture.
class IconAvatar : public QWidget {
public:
    IconAvatar(QString icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon)) {
        setFixedSize(2 * pictureRadius, 2 * pictureRadius);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        FillPainter painter(this, theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
        painter.drawEllipse(QRectF(rect()));
        // Insets the icon by half the radius on each side: 10 off every edge of the 40 wide badge
        // leaves a 20 by 20 square in the middle.
        const QRectF glyph = QRectF(rect()).adjusted(pictureRadius / 2.0, pictureRadius / 2.0, -pictureRadius / 2.0,
                                                     -pictureRadius / 2.0);
        VeltoIcons::paint(painter, glyph, icon_, theme.mutedText());
    }

private:
    QString icon_;
};

// A member picture that opens the member's profile on a tap.
class PictureButton : public QAbstractButton {
public:
    PictureButton(qint64 userId, const QString& name, QWidget* parent) : QAbstractButton(parent) {
        auto* picture = new MemberPicture({.userId = userId, .name = name, .radius = pictureRadius}, this);
        // Without this the picture would take the mouse events and the button would never be
        // clicked.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(picture->sizeHint());
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        setToolTip(name);
    }

protected:
    // QAbstractButton requires a paintEvent; it stays empty because the child picture does the
    // drawing.
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

// Joins the parts that apply, in a fixed order. Someone with one shared contact who has left, with
// no account, friendship or card, reads "1 Mutual connection · left · No Velto account".
QString SessionPerson::subtitle() const {
    QStringList parts;
    // Tests for a known count, not for a positive one: a count of 0 is shown as "0 Mutual
    // connections", an unknown count not at all.
    if (sharedCount)
        parts.append(QString::number(*sharedCount) + QStringLiteral(" Mutual ") +
                     (*sharedCount == 1 ? QStringLiteral("connection") : QStringLiteral("connections")));
    if (!participant.present) parts.append(QStringLiteral("left"));
    // The first match wins. A friend whose user id is unknown is called a friend rather than
    // someone without an account, and a known member who is not a friend gets no part here.
    if (mine) parts.append(QStringLiteral("Your other device"));
    else if (friendOf) parts.append(QStringLiteral("Velto One friend"));
    else if (userId < 1) parts.append(QStringLiteral("No Velto account"));
    if (participant.card) {
        const QString phone = participant.card->phone.trimmed();
        if (!phone.isEmpty()) parts.append(displayPhone(phone));
        const QString email = participant.card->email.trimmed();
        if (!email.isEmpty()) parts.append(email);
    }
    return parts.join(QStringLiteral(" · "));
}

SessionPerson sessionPerson(const SessionController& controller, const Participant& participant) {
    SessionPerson person{.participant = participant, .userId = controller.friendships().userIdOf(participant)};
    const qint64 own = controller.ownUserId();
    // Ids below 1 stand for no account. Without the first test, two missing ids that happen to be
    // equal would make a stranger look like the user's own device.
    person.mine = person.userId > 0 && person.userId == own;
    // A friendship known to either the session or VeltoZavevid is enough, which is why unfriend
    // has to end both. One's own devices are never counted as friends.
    person.friendOf = !person.mine && (controller.friendships().isFriend(participant) ||
                                       (person.userId > 0 && VeltoZavevid::instance().isFriend(person.userId)));
    // Chat needs an account and a way to open it: the hook for one's own devices, the registered
    // chat route for others.
    person.canChat = person.userId >= 1 &&
                     (person.mine ? bool(SessionAlerts::hooks.openOwnDevices) : RouteRegistry::has(appRoutes::chat));
    if (const auto& result = controller.contacts().result()) {
        const int seat = SessionController::seatFor(participant.id);
        // The peers are matched by seat, as their order need not be that of the participants.
        // sharedCountWith takes the position in peers, not the seat. A participant without a peer
        // keeps an empty count.
        for (int position = 0; position < result->peers.size(); ++position)
            if (result->peers[position].seat == seat) {
                person.sharedCount = result->sharedCountWith(position);
                break;
            }
    }
    return person;
}

SessionPeopleSection::SessionPeopleSection(SessionController* controller, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // This holder stays in the card for good; redraw swaps only body_ inside it.
    holder_ = new QWidget;
    auto* inside = new QVBoxLayout(holder_);
    inside->setContentsMargins(0, 0, 0, 0);
    card_ = new VeltoFoldCard(VeltoFolds::instance(), foldKey,
                              {.icon = QStringLiteral("groups"), .title = QStringLiteral("In this session"),
                               .subtitle = QString(), .body = holder_},
                              std::nullopt, false, this);
    column->addWidget(card_);
    connect(&VeltoZavevid::instance(), &VeltoZavevid::changed, this, &SessionPeopleSection::redraw);
    if (TrustedContacts* trusted = TrustedContacts::hooks.shared)
        connect(trusted, &TrustedContacts::changed, this, &SessionPeopleSection::redraw);
    // Comes last because it draws at once, and redraw needs card_ and holder_.
    setController(controller);
}

// The alerts object is shared and was handed this section in watch(), so it has to let go of it
// before the section is gone.
SessionPeopleSection::~SessionPeopleSection() { SessionAlerts::instance().dropFallback(this); }

// Switches to another controller, or to none. The old connections are cut first, so a former
// controller no longer causes redraws; the ones to the friends and trusted contacts are not in
// listening_ and stay.
void SessionPeopleSection::setController(SessionController* controller) {
    for (const auto& connection : listening_) disconnect(connection);
    listening_.clear();
    controller_ = controller;
    if (controller) listening_.append(connect(controller, &Listenable::changed, this, &SessionPeopleSection::redraw));
    // Before the first show nothing is watched yet; showEvent then does it with whatever
    // controller is set by that time.
    if (watched_ && controller) SessionAlerts::instance().watch(controller, this);
    redraw();
}

void SessionPeopleSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Registers on the first show only. The flag stays set when the section is hidden, so later
    // controllers are watched directly from setController.
    if (watched_) return;
    watched_ = true;
    if (controller_) SessionAlerts::instance().watch(controller_, this);
}

void SessionPeopleSection::redraw() {
    // The old body is hidden at once, so that it is not seen beside the new one until the event
    // loop deletes it. It is not deleted on the spot because a redraw may come while one of its
    // buttons is still handling a click.
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    if (!controller_) return;
    const Theme& theme = Theme::of(this);
    const QList<Participant> everyone = controller_->participants();
    // The list also holds people who have left. With three participants of whom one has left, the
    // card says "2 other people" but shows three rows.
    const auto present = std::count_if(everyone.begin(), everyone.end(), [](const Participant& one) { return one.present; });
    card_->panel()->setSubtitle(present == 1 ? QStringLiteral("1 other person")
                                             : QString::number(present) + QStringLiteral(" other people"));
    body_ = new QWidget(holder_);
    QVBoxLayout* column = flushColumn(body_, theme.metrics.spacing.xs);
    // Only the host can poke everyone, and only while someone is there to receive it.
    if (controller_->role() == SessionRole::hub && present > 0) {
        auto* everyoneButton = new QPushButton(QStringLiteral("Poke everyone"), body_);
        everyoneButton->setFlat(true);
        everyoneButton->setCursor(Qt::PointingHandCursor);
        everyoneButton->setIcon(VeltoIcons::pixmap(QStringLiteral("back_hand"), raiseHandIconSide, theme.scheme.primary));
        everyoneButton->setAccessibleName(QStringLiteral("Poke everyone"));
        theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(everyoneButton);
        // The handler may run after the session has ended, so it holds a QPointer and tests it
        // before use. Passing no participant means everyone.
        QPointer<SessionController> session = controller_;
        connect(everyoneButton, &QPushButton::clicked, this, [this, session] {
            if (!session) return;
            startOwnedTask(this, peopleArea, [this, session] {
                return SessionAlerts::pingParticipant(this, *session, std::nullopt);
            });
        });
        column->addWidget(everyoneButton, 0, Qt::AlignLeft);
    }
    // Looks at the whole list, not at who is present: when everybody has left, their rows remain
    // and this line does not appear.
    if (everyone.isEmpty()) {
        auto* nobody = new QLabel(QStringLiteral("Nobody else has joined yet."), body_);
        nobody->setAlignment(Qt::AlignHCenter);
        theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(nobody);
        column->addWidget(nobody);
    }
    for (const Participant& one : everyone) column->addWidget(personRow(sessionPerson(*controller_, one), body_));
    holder_->layout()->addWidget(body_);
}

QWidget* SessionPeopleSection::personRow(const SessionPerson& person, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const Participant& participant = person.participant;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    line->setSpacing(theme.metrics.spacing.m);
    // Only another member with a known id gets a picture that opens a profile. Own devices and
    // people without an account get an icon, which for the latter also tells whether they are
    // still here.
    if (person.userId < 1 || person.mine) {
        line->addWidget(new IconAvatar(person.mine                ? QStringLiteral("devices")
                                       : participant.present ? QStringLiteral("person")
                                                             : QStringLiteral("person_off"),
                                       row));
    } else {
        auto* picture = new PictureButton(person.userId, participant.name, row);
        // Copied out because person refers to a temporary that redraw makes for this one call and
        // that is gone by the time of a click.
        const qint64 userId = person.userId;
        const QString name = participant.name;
        connect(picture, &QAbstractButton::clicked, this, [this, userId, name] {
            startOwnedTask(this, peopleArea, [this, userId, name] {
                return MemberProfilePage::open(this, userId, name, false, VeltoZavevid::instance().pinOf(userId));
            });
        });
        line->addWidget(picture);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new VeltoNameText(participant.name, theme.scheme.onSurface, theme.text.bodyLarge, row));
    const QString subtitle = person.subtitle();
    if (!subtitle.isEmpty()) {
        auto* sub = new ElidedText(subtitle, 2, row);
        sub->setFont(theme.text.bodySmall.fontFor(row));
        sub->setColour(theme.mutedText());
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);

    QPointer<SessionController> session = controller_;
    // No friend button for one's own devices or for people who have left.
    if (!person.mine && participant.present) {
        const bool signedIn = controller_->ownUserId() >= 1;
        const QString tip = person.friendOf ? QStringLiteral("Unfriend")
                            : signedIn      ? QStringLiteral("Add friend")
                                            : QStringLiteral("Add friend (log in first)");
        // When signed out, "Add friend" only looks disabled. It still takes clicks, so that
        // askFriend can explain why no request can be sent. Unfriending keeps the normal colour.
        const QColor ink = signedIn || person.friendOf ? theme.mutedText() : row->palette().color(QPalette::Disabled, QPalette::WindowText);
        QToolButton* friendButton =
            rowIconButton(person.friendOf ? QStringLiteral("person_remove") : QStringLiteral("person_add"), tip, ink, row);
        // Fixed when the row is built, so a click does what the icon showed even if the friendship
        // has changed since.
        const bool isFriend = person.friendOf;
        connect(friendButton, &QToolButton::clicked, this, [this, participant, isFriend] {
            startOwnedTask(this, peopleArea, [this, participant, isFriend] {
                return isFriend ? unfriend(participant) : askFriend(participant);
            });
        });
        line->addWidget(friendButton);
    }
    // Own devices can be poked too, as long as they are present.
    if (participant.present) {
        QToolButton* poke =
            rowIconButton(QStringLiteral("back_hand"), QStringLiteral("Poke ") + participant.name, theme.mutedText(), row);
        connect(poke, &QToolButton::clicked, this, [this, session, participant] {
            if (!session) return;
            startOwnedTask(this, peopleArea, [this, session, participant] {
                return SessionAlerts::pingParticipant(this, *session, participant);
            });
        });
        line->addWidget(poke);
    }
    // Presence is not asked for here: someone with an account can still be written to after
    // leaving the session.
    if (person.canChat) {
        QToolButton* chat = rowIconButton(QStringLiteral("chat_bubble_outline"),
                                           person.mine ? QStringLiteral("Write to your other devices")
                                                       : QStringLiteral("Chat with ") + participant.name,
                                           theme.mutedText(), row);
        connect(chat, &QToolButton::clicked, this, [this, session, participant] {
            if (!session) return;
            startOwnedTask(this, peopleArea, [this, session, participant] {
                return SessionAlerts::chatWithParticipant(this, *session, participant);
            });
        });
        line->addWidget(chat);
    }
    row->setAccessibleName(participant.name);
    row->setAccessibleDescription(subtitle);
    return row;
}

// The participant is taken by value because the row that started this may be rebuilt while the
// request is being written.
QCoro::Task<> SessionPeopleSection::askFriend(Participant participant) {
    if (!controller_ || controller_->ownUserId() < 1) {
        NotificationBar::show(this, SessionFriendships::noFriendRequestsSentence);
        co_return;
    }
    auto composing = guarded(this, composeFriendRequest(this, participant.name));
    const std::optional<FriendRequestDraft> draft = co_await composing;
    StillShown shown(this);
    if (!draft || !shown) co_return;
    // The controller is tested again, since it may have been taken away while the dialog was open.
    // A request that is not sent falls through to the explanation below.
    if (controller_ && controller_->friendships().sendFriendRequest(draft->text, draft->picture, participant)) {
        NotificationBar::show(this,
                              QStringLiteral("Asked ") + participant.name + QStringLiteral(" to be your Velto One friend."));
        co_return;
    }
    // Prefers the reason the friendships give; without one, or without a controller, the general
    // sentence is shown.
    const std::optional<QString> why = controller_ ? controller_->friendships().whyNoFriendRequests() : std::nullopt;
    NotificationBar::show(
        this, why.value_or(QStringLiteral("The request to ") + participant.name + QStringLiteral(" could not be sent.")));
}

// Ends the friendship in the session and then in VeltoZavevid. Since either one makes
// sessionPerson report a friend, ending just one could leave the row unchanged.
QCoro::Task<> SessionPeopleSection::unfriend(Participant participant) {
    auto asking = guarded(this, confirmUnfriend(this, participant.name));
    if (!co_await asking) co_return;
    StillShown shown(this);
    if (!shown) co_return;
    try {
        // Looked up before the session's friendship is ended, as the second step needs the id.
        // Without a controller the participant's own id has to do.
        const qint64 userId = controller_ ? controller_->friendships().userIdOf(participant) : participant.userId;
        if (QPointer<SessionController> session = controller_) {
            auto ending = guarded(this, session->friendships().unfriend(participant));
            co_await ending;
        }
        VeltoZavevid& friends = VeltoZavevid::instance();
        // Skipped when VeltoZavevid does not know this member as a friend, so a friendship held
        // only by the session ends without a second removal.
        if (userId > 0 && friends.isFriend(userId)) {
            auto removing = friends.remove(userId);
            co_await removing;
        }
        // Started but not awaited, so the notice does not wait for it. Changes it brings reach the
        // list through the connection made in the constructor.
        startTask(peopleArea, friends.refresh());
        if (shown) NotificationBar::show(this, participant.name + QStringLiteral(" is no longer a friend."));
    } catch (...) {
        // Reached when either removal throws, so the session's part may already be done. The
        // section is tested first because it may have gone during the waits.
        if (shown)
            NotificationBar::show(this, QStringLiteral("Could not unfriend ") + participant.name + QStringLiteral(". ") +
                             friendlyError(std::current_exception()));
    }
}

}  // namespace velto
