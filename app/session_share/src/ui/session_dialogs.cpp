/*
 * Builds the dialogs people in a session use to poke each other, answer pokes, and ask for, accept
 * or end a friendship. Each one is a coroutine: it describes the dialog, opens it through a shared
 * helper, waits, and turns the answer into a plain result for the caller. Most of the contents are
 * made in a builder that runs when the dialog is shown, so builders capture copies of their data,
 * and guarded pointers where an object may go away first. Sending, queueing and unfriending are
 * left to the caller, who acts on the returned value.
 */
#include "session_share/src/ui/session_dialogs.h"

#include "members/src/ui/member_picture.h"
#include "profile/src/velto_profile.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/session_texts.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace velto {

namespace {

// The loudspeaker marks a poke to everyone and the bubble a poke to one person, both when writing
// and when receiving.
const QString loudspeaker = QStringLiteral("campaign");
const QString speechBubble = QStringLiteral("chat_bubble");
const QString personPlus = QStringLiteral("person_add");

// A picture cropped to fill its box, with curved corners.
class RoundedPicture : public QWidget {
public:
    RoundedPicture(QImage image, QSize size, double radius, QWidget* parent)
        : QWidget(parent), image_(std::move(image)), radius_(radius) {
        // A width of 0 means "as wide as the column": only the height is fixed and the layout
        // decides the rest. The incoming request's photo uses this with 0 by 200, the draft's
        // thumbnail has a fixed 48 by 48.
        if (size.width() > 0) setFixedSize(size);
        else {
            setFixedHeight(size.height());
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.setClipPath(clip);
        // Expanding scales until both sides cover the box, and the overhang is split evenly by the
        // negative offset. A 400 by 300 image in a 48 by 48 box becomes 64 by 48 and is drawn from
        // x = -8, so the clip takes 8 off each side.
        const QImage scaled = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    }

private:
    QImage image_;
    double radius_;
};

QLabel* largeText(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    return sessionText(text, theme.text.titleLarge.withColour(theme.scheme.onSurface), parent);
}

QLabel* smallMuted(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    return sessionText(text, theme.text.bodySmall.withColour(theme.mutedText()), parent);
}

}  // namespace

// Gives a button the session size and, when a name is passed, an icon. The icon is painted in the
// colour meant for content on the primary colour, so it suits filled buttons. Set the label before
// calling, since the final width is measured from it.
void sessionButton(QPushButton* button, const QString& icon) {
    button->setMinimumSize(sessionButtonWidth, sessionButtonHeight);
    if (!icon.isEmpty()) {
        const Theme& theme = Theme::of(button);
        button->setIcon(QIcon(VeltoIcons::pixmap(icon, 18, theme.scheme.onPrimary)));
        button->setIconSize(QSize(18, 18));
    }
    // The icon takes room the label was measured without.
    button->setMinimumWidth(std::max(sessionButtonWidth, button->sizeHint().width()));
}

// The filled kind matters beyond its look: `sessionDialogFrame` picks out filled buttons to give
// them the session size.
DialogAction sessionAction(QString label, QVariant value) {
    return DialogAction::closing(std::move(label), DialogButtonKind::filled, std::move(value));
}

// Wraps the parts in the standard frame, then enlarges its filled buttons. Only the default button
// receives `buttonIcon`; other filled buttons are sized without one, and text buttons such as
// "Close" stay as they are. A frame may have no action row, hence the check.
QWidget* sessionDialogFrame(DialogFrameParts parts, QWidget* parent, const QString& buttonIcon) {
    auto* frame = new VeltoDialogFrame(std::move(parts), parent);
    if (frame->actions()) {
        for (VeltoDialogButton* button : frame->actions()->buttons())
            if (button->kind() == DialogButtonKind::filled)
                sessionButton(button, button == frame->defaultButton() ? buttonIcon : QString());
    }
    return frame;
}

// Zero or less gives an empty string, which the caller takes as a sign to hide the line. One has
// its own wording; 3 gives "3 more messages are waiting."
QString waitingLine(qsizetype waiting) {
    if (waiting <= 0) return {};
    if (waiting == 1) return QStringLiteral("One more message is waiting.");
    return QString::number(waiting) + QStringLiteral(" more messages are waiting.");
}

// In the title the + binds tighter than the ?:, so `name` is added only to the "Poke " branch and
// is not used when `everyone` is true.
QCoro::Task<std::optional<QString>> composeSessionMessage(const QWidget* context, QString name, bool everyone) {
    auto asking = askText(context, everyone ? QStringLiteral("Poke everyone") : QStringLiteral("Poke ") + name,
                          {.hint = QStringLiteral("Say something"),
                           .explain = QStringLiteral("Shown once on their screen. Nothing is kept."),
                           .okLabel = QStringLiteral("Send"),
                           .kind = VeltoTextKind::message,
                           .maxLength = int(SessionPokes::pokeLimit),
                           .icon = everyone ? loudspeaker : speechBubble});
    co_return co_await asking;
}

// Shows one received poke and returns whether the reader chose to reply; writing the reply is the
// caller's step. `waiting` is called again on each change of the controller while the dialog is
// up, so whatever it captures has to last that long. An empty function counts as nothing waiting.
QCoro::Task<SessionMessageChoice> showIncomingSessionMessage(const QWidget* context, ChatMessage poke,
                                                             SessionController& controller,
                                                             std::function<qsizetype()> waiting) {
    // The controller is passed by reference but may be destroyed before the builder runs; the
    // guarded pointer then turns null and the dialog simply opens without live updates.
    QPointer<SessionController> watched(&controller);
    std::vector<DialogAction> actions{DialogAction::closing(QStringLiteral("Close"), DialogButtonKind::text,
                                                            QVariant::fromValue(int(SessionMessageChoice::closed)))};
    // A poke to everyone offers only "Close"; a reply is offered when the poke was meant for this
    // person alone.
    if (!poke.toEveryone)
        actions.push_back(sessionAction(QStringLiteral("Reply"), QVariant::fromValue(int(SessionMessageChoice::reply))));
    DialogFrameParts frame{.icon = DialogIcon{.glyph = poke.toEveryone ? loudspeaker : speechBubble},
                           .title = poke.heading(),
                           .actions = std::move(actions)};
    VeltoDialogParts parts;
    parts.builder = [frame, poke, watched, waiting](QWidget* parent) -> QWidget* {
        auto* body = new QWidget(parent);
        QVBoxLayout* column = flushColumn(body, Theme::of(parent).metrics.spacing.s);
        column->addWidget(largeText(poke.text, body));
        QLabel* line = smallMuted(QString(), body);
        column->addWidget(line);
        QPointer<QLabel> shown(line);
        // Reads the count afresh on each call and hides the label when there is nothing to say, so
        // no empty row is left under the message.
        auto redraw = [shown, waiting] {
            if (!shown) return;
            const QString text = waitingLine(waiting ? waiting() : 0);
            shown->setText(text);
            shown->setVisible(!text.isEmpty());
        };
        // Fills the line once by hand, since the signal reports only later changes.
        redraw();
        // `line` is the connection's context object, so Qt drops the connection when the label is
        // destroyed with the dialog.
        if (watched) QObject::connect(watched.data(), &Listenable::changed, line, redraw);
        // The captured `frame` is const inside the lambda and holds no content. Copying it lets
        // each build attach its own body and leaves the original ready for another.
        DialogFrameParts parts = frame;
        parts.content = body;
        return sessionDialogFrame(std::move(parts), parent);
    };
    auto showing = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await showing;
    // The choice travels as an int inside the QVariant. Anything but an explicit reply, including
    // a dialog dismissed without an answer, counts as closed.
    if (answer && answer->toInt() == int(SessionMessageChoice::reply)) co_return SessionMessageChoice::reply;
    co_return SessionMessageChoice::closed;
}

// Returns true to leave the message queued and false to take it back.
QCoro::Task<bool> askToLeaveQueued(const QWidget* context, QueuedNotice notice) {
    const QString words = notice.sentence() + QStringLiteral(
        " Yours is waiting behind it and they will see it when they close the one they have. Leave it queued?");
    VeltoDialogParts parts;
    parts.builder = [words](QWidget* parent) -> QWidget* {
        return sessionDialogFrame({.icon = DialogIcon{.glyph = QStringLiteral("schedule")},
                                   .title = QStringLiteral("Not read yet"),
                                   .content = VeltoDialogFrame::words(words, parent),
                                   .actions = {DialogAction::closing(QStringLiteral("Take it back"),
                                                                     DialogButtonKind::text, false),
                                               sessionAction(QStringLiteral("Leave it"), true)}},
                                  parent);
    };
    auto asking = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await asking;
    // Only "Take it back" gives false. Dismissing the dialog without an answer leaves the message
    // where it is, so a stray dismissal does not withdraw it.
    co_return !answer || answer->toBool();
}

// Has three outcomes that callers should keep apart: true for yes, false for "No thanks", and
// nullopt when the dialog went away without an answer, which is not a refusal.
QCoro::Task<std::optional<bool>> showIncomingFriendRequest(const QWidget* context, SessionFriendRequest request) {
    VeltoDialogParts parts;
    parts.builder = [request](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* body = new QWidget(parent);
        QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.m);
        QImage photo;
        if (request.photo) photo.loadFromData(*request.photo);
        // Tests the decoded image, not the bytes, so a missing photo and one that cannot be
        // decoded are handled alike: the member's picture stands in if there is a positive user
        // id, otherwise no picture is shown.
        if (!photo.isNull()) {
            column->addWidget(new RoundedPicture(photo, QSize(0, 200), 16, body));
        } else if (request.userId > 0) {
            auto* picture = new MemberPicture({.userId = request.userId, .name = request.name, .radius = 56}, body);
            column->addWidget(picture, 0, Qt::AlignHCenter);
        }
        // Trimming only decides whether the text is blank; words that are there are shown exactly
        // as they came.
        column->addWidget(largeText(request.text.trimmed().isEmpty() ? QStringLiteral("Wants to be your Velto One friend.")
                                                                     : request.text,
                                    body));
        column->addWidget(smallMuted(QStringLiteral("A Velto One friend can message and poke you from anywhere, and "
                                                    "sees what you share with friends."),
                                     body));
        return sessionDialogFrame({.icon = DialogIcon{.glyph = personPlus},
                                   .title = request.name + QStringLiteral(" asks to be your Velto One friend"),
                                   .content = body,
                                   .actions = {DialogAction::closing(QStringLiteral("No thanks"), DialogButtonKind::text,
                                                                     false),
                                               sessionAction(QStringLiteral("Yes, be friends"), true)}},
                                  parent, QStringLiteral("how_to_reg"));
    };
    auto asking = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await asking;
    if (!answer) co_return std::nullopt;
    co_return answer->toBool();
}

// Fills in the user's own profile picture and hands over to the overload below, which takes the
// picture as an argument and so does not depend on the profile.
QCoro::Task<std::optional<FriendRequestDraft>> composeFriendRequest(const QWidget* context, QString name) {
    auto asking = composeFriendRequest(context, std::move(name), VeltoProfile::instance().picture());
    co_return co_await asking;
}

QCoro::Task<std::optional<FriendRequestDraft>> composeFriendRequest(const QWidget* context, QString name,
                                                                    std::optional<QByteArray> ownPicture) {
    std::optional<QByteArray> picture;
    // A picture exactly at the limit is accepted. A missing, empty or larger one leaves `picture`
    // unset, which also removes the switch from the dialog and the picture from the draft.
    if (ownPicture && !ownPicture->isEmpty() && ownPicture->size() <= friendPictureLimit) picture = ownPicture;

    // Links the builder, which creates these widgets, with the send action, which reads them on a
    // click. Both lambdas share one instance through the shared_ptr, and the guarded pointers turn
    // null once the dialog's widgets are gone.
    struct Fields {
        QPointer<QPlainTextEdit> message;
        QPointer<ToggleSwitch> sendPicture;
        QPointer<QLabel> error;
    };
    auto fields = std::make_shared<Fields>();
    VeltoDialogParts parts;
    parts.builder = [name, picture, fields](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* body = new QWidget(parent);
        QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.m);
        column->addWidget(smallMuted(QStringLiteral("They will see your words and your picture, and can say yes or no. "
                                                    "It goes straight to their phone, not through the server."),
                                     body));
        auto* label = sessionText(QStringLiteral("Message"), theme.text.bodyMedium.withColour(theme.mutedText()), body);
        column->addWidget(label);
        auto* message = new QPlainTextEdit(body);
        message->setAccessibleName(QStringLiteral("Message"));
        message->setPlaceholderText(QStringLiteral("Who you are, and why"));
        message->setPlainText(QStringLiteral("Be my Velto One friend?"));
        message->setFont(theme.text.bodyLarge.fontFor(parent));
        // Tab moves on to the next control instead of typing a tab character, so the dialog can be
        // worked from the keyboard.
        message->setTabChangesFocus(true);
        const int line = message->fontMetrics().lineSpacing();
        // Between two and five lines of text plus 16 for the frame and padding: with a line
        // spacing of 20 that is 56 to 116. Longer messages scroll.
        message->setMinimumHeight(2 * line + 16);
        message->setMaximumHeight(5 * line + 16);
        label->setBuddy(message);
        // Caps the message at 500 UTF-16 units by cutting the end: pasting up to 620 leaves the
        // first 500, even if the paste went into the middle. `setPlainText` emits `textChanged`
        // again, but the nested call finds 500 and returns at once. It also resets the cursor, so
        // the cursor is put at the end afterwards.
        QObject::connect(message, &QPlainTextEdit::textChanged, message, [message] {
            if (message->toPlainText().size() <= 500) return;
            QTextCursor cursor = message->textCursor();
            message->setPlainText(message->toPlainText().left(500));
            cursor.movePosition(QTextCursor::End);
            message->setTextCursor(cursor);
        });
        column->addWidget(message);
        fields->message = message;
        // Without a usable picture there is no switch, and `fields->sendPicture` stays null, which
        // the send action reads as "no picture".
        if (!picture) {
            column->addWidget(smallMuted(QStringLiteral("Add a profile picture and it goes with your requests."), body));
        } else {
            auto* row = new QHBoxLayout;
            QImage image;
            image.loadFromData(*picture);
            row->addWidget(new RoundedPicture(image, QSize(48, 48), 8, body));
            auto* switchLabel =
                sessionText(QStringLiteral("Send my profile picture"), theme.text.bodyLarge.withColour(theme.scheme.onSurface),
                          body);
            row->addWidget(switchLabel, 1, Qt::AlignVCenter);
            auto* toggle = new ToggleSwitch(true, body);
            toggle->setAccessibleName(QStringLiteral("Send my profile picture"));
            row->addWidget(toggle);
            column->addLayout(row);
            fields->sendPicture = toggle;
        }
        QLabel* error = sessionText(QString(), theme.text.bodySmall.withColour(theme.scheme.error), body);
        error->hide();
        column->addWidget(error);
        fields->error = error;
        // Put off until the event loop runs again, when the builder has returned and the dialog
        // can take focus. The cursor goes behind the prepared sentence so typing continues it.
        // With `message` as context, the call is dropped if the editor is destroyed first.
        QTimer::singleShot(0, message, [message] {
            message->setFocus();
            message->moveCursor(QTextCursor::End);
        });

        // Uses its own handler instead of a closing action because the click may have to be turned
        // down: blank text shows the error and keeps the dialog open with what was written.
        DialogAction send{QStringLiteral("Send request"), DialogButtonKind::filled,
                          [fields, picture](QWidget* button) {
                              if (!fields->message) return;
                              const QString text = fields->message->toPlainText().trimmed();
                              if (text.isEmpty()) {
                                  if (fields->error) {
                                      fields->error->setText(QStringLiteral("Write a few words first."));
                                      fields->error->show();
                                  }
                                  return;
                              }
                              FriendRequestDraft draft{.text = text};
                              // The picture goes along only if there is one, the switch still
                              // exists and it is on; otherwise the draft carries text alone.
                              if (picture && fields->sendPicture && fields->sendPicture->isOn()) draft.picture = picture;
                              // The draft is wrapped as the same type that
                              // `veltoDialog<FriendRequestDraft>` names below; change the two
                              // together.
                              Navigator::close(button, QVariant::fromValue(draft));
                          }};
        return sessionDialogFrame({.icon = DialogIcon{.glyph = personPlus},
                                   .title = QStringLiteral("Velto One friend request to ") + name,
                                   .content = body,
                                   .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text,
                                                                     QVariant()),
                                               std::move(send)}},
                                  parent, QStringLiteral("send"));
    };
    auto asking = veltoDialog<FriendRequestDraft>(context, std::move(parts));
    co_return co_await asking;
}

// Only asks. Nothing here changes the friendship, so the caller has to carry out the unfriending
// when the answer is true.
QCoro::Task<bool> confirmUnfriend(const QWidget* context, QString name) {
    auto asking = veltoConfirm(context, QStringLiteral("Unfriend ") + name + u'?',
                               {.words = name + QStringLiteral(" will no longer be your Velto One friend, for both of "
                                                               "you. Meeting in a session will not make you friends "
                                                               "again; Add Friend asks them."),
                                .icon = QStringLiteral("person_remove"),
                                .confirmLabel = QStringLiteral("Unfriend"),
                                .destructive = true});
    co_return co_await asking;
}

}  // namespace velto
