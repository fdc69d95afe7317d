/*
 * Shows the replies to a post, lets a member write one, and lets the post's author decide on those
 * of others. In the section, load() stores the fetched replies or an error, and redraw() works out
 * from these, the post and the signed-in member which parts are visible. A decision or a sent
 * reply does not edit the list but goes through load() again. Writing happens in a sheet that
 * keeps its own text, audience and sending state and closes with true once the reply is sent.
 * PostPageServices carries the services and the page's callbacks; callbacks may be unset and are
 * tested before use.
 */
#include "broadcast/src/ui/broadcast_replies.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "members/src/ui/member_picture.h"
#include "profile/src/ui/member_page_services.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/report_sheet.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/text/graphemes.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace velto {

namespace {

const QString kRepliesArea = QStringLiteral("post replies");
constexpr int kPictureRadius = 20, kSendSize = 52, kChoiceBorder = 2, kFieldRadius = 24;

// Null when no picture maker was set; callers then leave the picture out of their layout.
QWidget* pictureOf(const PostPageServices& services, qint64 userId, const QString& name, QWidget* parent) {
    if (!services.picture) return nullptr;
    return services.picture(userId, name, parent);
}

}  // namespace

// The set of services used in the running app: the shared instances, with callbacks that open the
// real pages. Anyone filling the struct otherwise may leave callbacks out.
PostPageServices PostPageServices::app() {
    PostPageServices services{Broadcasts::instance(), AppearOffline::instance(), VeltoAccount::instance(),
                              VeltoZavevid::instance()};
    services.picture = [](qint64 userId, QString name, QWidget* parent) -> QWidget* {
        return new MemberPicture({.userId = userId, .name = std::move(name), .radius = kPictureRadius, .withStatus = true}, parent);
    };
    services.openMember = [](QWidget* context, qint64 userId, QString name, std::optional<QString> pin) {
        startTask(kRepliesArea, MemberProfilePage::open(context, userId, std::move(name), false, std::move(pin)));
    };
    // An empty id stands for "not given" and becomes nullopt in the report's target. A reply's
    // report comes with its reply id and an empty status id.
    services.report = [](QWidget* context, QString name, qint64 userId, QString replyId, QString statusId) {
        // This lambda captures nothing and takes all it needs as parameters: those are copied into
        // the coroutine and live as long as it runs, while captures would end with the temporary
        // lambda.
        startTask(kRepliesArea, [](QWidget* context, QString name, qint64 userId, ReportTarget target) -> QCoro::Task<> {
            const MemberPageServices member = MemberPageServices::app();
            ReportServices reporting{member.account.api(), member.token(), member.blocks};
            auto reporting_ = reportMember(context, std::move(name), userId, reporting, false, std::move(target));
            co_await reporting_;
        }(context, std::move(name), userId,
          ReportTarget{.replyId = replyId.isEmpty() ? std::nullopt : std::optional<QString>(replyId),
                       .statusId = statusId.isEmpty() ? std::nullopt : std::optional<QString>(statusId)}));
    };
    return services;
}

// 0 means nobody is signed in or no account is at hand, so a caller comparing ids has to rule out
// 0 first, as mine() does.
qint64 PostPageServices::me() const {
    if (!account.signedIn()) return 0;
    return account.account() ? account.account()->userId : 0;
}

QString broadcastPersonName(const BroadcastPerson& person, const VeltoZavevid& friends) {
    // The member's own label for a friend wins over the name sent with the reply. It is also what
    // is left when no name was sent, so the line below can rely on having one.
    if (friends.byId(person.userId) || !person.name) return friends.labelOf(person.userId);
    return *person.name;
}

QString broadcastPersonName(const BroadcastPerson& person) { return broadcastPersonName(person, VeltoZavevid::instance()); }

// The words depend on who reads them: a pending reply is "Waiting for approval" to its writer and
// "Waiting for your yes" to the post's author. Any other state, such as an approved one, gives an
// empty string and the row leaves the line out.
QString replyStateWords(const BroadcastReply& reply) {
    if (reply.state == QLatin1String("pending"))
        return reply.mine ? QStringLiteral("Waiting for approval") : QStringLiteral("Waiting for your yes");
    if (reply.state == QLatin1String("declined"))
        return reply.mine ? QStringLiteral("Not approved") : QStringLiteral("Declined: only you and they see it");
    if (reply.state == QLatin1String("private")) return QStringLiteral("Private: only you two see it");
    return {};
}

// Counts graphemes, as replyLimit does, so an emoji joined from several code points uses up one.
// The counter stays empty while at least kReplyCounterFrom are left; the first number shown is one
// below that.
QString replyCounterWords(const QString& text) {
    const int left = kReplyLimit - graphemes::count(text);
    if (left >= kReplyCounterFrom) return {};
    return QString::number(left) + QStringLiteral(" left");
}

// Makes the parts once and leaves it to redraw() to show or hide them. Nothing is fetched here:
// the replies appear after load() is called.
BroadcastRepliesSection::BroadcastRepliesSection(Broadcast post, QString name, PostPageServices services, QWidget* parent)
    : QWidget(parent), post_(std::move(post)), name_(std::move(name)), services_(std::move(services)), column_(new QVBoxLayout(this)) {
    const Theme& theme = Theme::of(parent);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(theme.metrics.spacing.s);
    note_ = plainLabel(QString(), this);
    note_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(note_);
    column_->addWidget(note_);
    replyButton_ = postTonalButton(QStringLiteral("Reply"), QStringLiteral("reply"), this);
    connect(replyButton_, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, kRepliesArea, [this]() -> QCoro::Task<> {
            // The answer is true only if a reply was sent, so closing the sheet unsent causes no
            // reload.
            auto replying = guarded(this, showBroadcastReply(this, post_, name_, services_));
            if (co_await replying) load();
        });
    });
    column_->addWidget(replyButton_, 0, Qt::AlignLeft);
    // The heading stands a little further from the Reply button than the rows stand apart.
    headingGap_ = new QWidget(this);
    // The column puts its spacing on both sides of this strip. With spacings of s = 8 and m = 12
    // the strip is 4 high and the heading stands 8 + 4 + 8 = 20 below the button. It needs m to be
    // no smaller than s.
    headingGap_->setFixedHeight(theme.metrics.spacing.m - column_->spacing());
    column_->addWidget(headingGap_);
    heading_ = plainLabel(QStringLiteral("Replies"), this);
    theme.text.titleMedium.withWeight(700).applyTo(heading_);
    column_->addWidget(heading_);
    none_ = plainLabel(QStringLiteral("No replies yet."), this);
    none_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(none_);
    column_->addWidget(none_);
    rows_ = new KeyedRowList(this);
    rows_->setSpacing(column_->spacing());
    // A decision reloads the replies while its button's press may still be running.
    rows_->setRemovedLater(true);
    column_->addWidget(rows_);
    redraw();
}

// Redraws with the replies already held; it does not fetch them again.
void BroadcastRepliesSection::setPost(Broadcast post) {
    post_ = std::move(post);
    redraw();
}

bool BroadcastRepliesSection::mine() const {
    const qint64 me = services_.me();
    // The test for 0 keeps a signed-out reader from passing as the author of a post whose user id
    // is 0.
    return me != 0 && post_.userId == me;
}

bool BroadcastRepliesSection::mayReply() const { return !mine() && !post_.ended; }

void BroadcastRepliesSection::load() {
    startOwnedTask(this, kRepliesArea, [this]() -> QCoro::Task<> {
        auto loading = attempt(guarded(this, services_.posts.replies(post_)));
        Attempt<QList<BroadcastReply>> answer = co_await loading;
        // A failed reload leaves the earlier replies on screen: replies_ is not touched, and
        // redraw() reads error_ only while no replies have ever arrived.
        if (!answer) error_ = friendlyError(answer.failure());
        else replies_ = std::move(*answer);
        redraw();
    });
}

// The section's parts are made once and shown as the state asks; each reply's row is kept while
// the reply reads the same, so a new reaction or a decision on another reply keeps its focus.
void BroadcastRepliesSection::redraw() {
    QString note;
    bool reply = mayReply(), heading = false, none = false, gap = false;
    const QList<BroadcastReply> shown = replies_.value_or(QList<BroadcastReply>{});
    // An unset replies_ means no answer yet, which is not the same as an empty list. The post's
    // author reads that the replies are loading, while another reader gets a note only after an
    // error.
    if (!replies_) {
        if (mine() || error_) note = error_.value_or(QStringLiteral("Loading replies…"));
    } else if (mine()) {
        heading = true;
        none = shown.isEmpty();
    } else {
        // Whether the reader has replied publicly, in whatever state: a reply still waiting for
        // approval is enough to drop the note.
        bool ownPublic = false;
        for (const BroadcastReply& one : shown) ownPublic |= one.mine && one.public_;
        if (!ownPublic && mayReply()) note = QStringLiteral("Reply publicly to see the replies.");
        // The extra gap is for readers, who can have the Reply button above the heading; the
        // post's author has no such button.
        heading = gap = !shown.isEmpty();
    }
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    replyButton_->setVisible(reply);
    headingGap_->setVisible(gap);
    heading_->setVisible(heading);
    none_->setVisible(none);
    rows_->setVisible(!shown.isEmpty());
    // The joined string is the row's key. A reply that changes gets a new key and so a new row,
    // which is why the update function at the end is empty. Whatever else replyRow comes to draw
    // from a reply must join the key, or a kept row would go on showing the old value.
    rows_->setItems(
        std::vector<BroadcastReply>(shown.begin(), shown.end()),
        [this](const BroadcastReply& one) {
            const QString who = one.mine ? QStringLiteral("You") : broadcastPersonName(one.author, services_.friends);
            return QStringList{QString::number(one.id), who, one.author.publicPin.value_or(QString()), one.text, one.state,
                               one.public_ ? QStringLiteral("public") : QString(), one.mine ? QStringLiteral("mine") : QString(),
                               mine() ? QStringLiteral("own post") : QString()}
                .join(QLatin1Char('\n'));
        },
        [this](const BroadcastReply& one) { return replyRow(one); }, [](QWidget*, const BroadcastReply&) {});
}

// The owner's Approve, Decline or "Hide it" for another member's reply.
QHBoxLayout* BroadcastRepliesSection::decisions(const BroadcastReply& reply, QWidget* row) {
    const Theme& theme = Theme::of(this);
    auto* line = new QHBoxLayout;
    line->setSpacing(theme.metrics.spacing.xs);
    const auto decision = [&](const QString& label, bool approve) {
        QPushButton* button = postTextButton(label, QString(), row);
        // The reply is copied into the handler, because the list it came from is replaced at the
        // next load.
        connect(button, &QPushButton::clicked, this, [this, reply, approve] { decide(reply, approve); });
        line->addWidget(button);
    };
    // A pending public reply gets Approve and Decline, a declined one only Approve, so that a no
    // can be turned into a yes. A reply neither public nor approved gets no button.
    if (reply.public_ && !reply.approved()) {
        decision(QStringLiteral("Approve"), true);
        if (reply.pending()) decision(QStringLiteral("Decline"), false);
    } else if (reply.approved()) {
        // Hiding an approved reply sends the same decision as declining a pending one.
        decision(QStringLiteral("Hide it"), false);
    }
    line->addStretch();
    // The layout has no parent yet; the caller's addLayout takes ownership of it.
    return line;
}

// The author's picture; another member's opens their page.
QWidget* BroadcastRepliesSection::replyPicture(const BroadcastReply& reply, const QString& who, QWidget* row) {
    QWidget* picture = pictureOf(services_, reply.author.userId, who, row);
    // Stays a plain picture on the member's own reply or when no page can be opened; without a
    // picture this returns null and the row starts with the text.
    if (!picture || reply.mine || !services_.openMember) return picture;
    auto* tap = new TapBand([this, reply, who] { services_.openMember(this, reply.author.userId, who, reply.author.publicPin); }, row);
    auto* inside = new QHBoxLayout(tap);
    inside->setContentsMargins(0, 0, 0, 0);
    picture->setParent(tap);
    inside->addWidget(picture);
    // The band is given the button role and the person's name, as a picture alone would tell a
    // screen reader nothing about the tap.
    KitAccessible::markButton(tap, true);
    tap->setAccessibleName(who);
    return tap;
}

QWidget* BroadcastRepliesSection::replyRow(const BroadcastReply& reply) {
    const Theme& theme = Theme::of(this);
    const QString who = reply.mine ? QStringLiteral("You") : broadcastPersonName(reply.author, services_.friends);
    auto* row = new QWidget(this);
    // Lets a screen reader meet the row as one sentence, such as "You: Thanks".
    row->setAccessibleName(who + QStringLiteral(": ") + reply.text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    layout->setSpacing(theme.metrics.spacing.m);
    if (QWidget* picture = replyPicture(reply, who, row)) layout->addWidget(picture, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    auto* title = new QHBoxLayout;
    title->setSpacing(theme.metrics.spacing.s);
    QLabel* name = plainLabel(who, row);
    theme.text.bodyLarge.withWeight(700).applyTo(name);
    title->addWidget(name);
    // The pin stands beside other people's names only, and only when there is one to show.
    if (!reply.mine && reply.author.publicPin && !reply.author.publicPin->isEmpty()) {
        QLabel* pin = plainLabel(*reply.author.publicPin, row);
        theme.text.labelSmall.withColour(theme.mutedText()).applyTo(pin);
        title->addWidget(pin);
    }
    title->addStretch();
    texts->addLayout(title);
    QLabel* text = plainLabel(reply.text, row);
    text->setWordWrap(true);
    theme.text.bodyMedium.applyTo(text);
    texts->addWidget(text);
    const QString state = replyStateWords(reply);
    if (!state.isEmpty()) {
        QLabel* stateLine = plainLabel(state, row);
        stateLine->setWordWrap(true);
        // Only a declined reply is in the error colour; waiting and private ones take the primary
        // colour.
        theme.text.labelSmall.withColour(reply.declined() ? theme.scheme.error : theme.scheme.primary).applyTo(stateLine);
        texts->addWidget(stateLine);
    }
    // Both conditions are needed: decisions belong to the post's author, and not on replies the
    // author wrote.
    if (mine() && !reply.mine) texts->addLayout(decisions(reply, row));
    layout->addLayout(texts, 1);
    if (!reply.mine) {
        QToolButton* report = postIconButton(QStringLiteral("flag"), QStringLiteral("Report this reply"), row);
        connect(report, &QToolButton::clicked, this, [this, reply, who] {
            if (services_.report) services_.report(this, who, reply.author.userId, QString::number(reply.id), QString());
        });
        layout->addWidget(report, 0, Qt::AlignTop);
    }
    return row;
}

// After a success the list is fetched again, so the new state shown is the service's own. After a
// failure the rows stay as they are, buttons included, and the member can try again.
void BroadcastRepliesSection::decide(const BroadcastReply& reply, bool approve) {
    startOwnedTask(this, kRepliesArea, [this, reply, approve]() -> QCoro::Task<> {
        auto deciding = attempt(guarded(this, services_.posts.decide(post_, reply, approve)));
        const std::exception_ptr failure = (co_await deciding).failure();
        if (failure) {
            NotificationBar::show(this, friendlyError(failure));
            co_return;
        }
        load();
    });
}

namespace {

// One of the two cards that choose who sees the reply.
class AudienceCard : public TapBand {
public:
    AudienceCard(const QString& icon, const QString& label, const QString& words, std::function<void()> tap, QWidget* parent)
        : TapBand(std::move(tap), parent), icon_(icon), label_(label) {
        const Theme& theme = Theme::of(parent);
        KitAccessible::markButton(this, true);
        setAccessibleName(label);
        setAccessibleDescription(words);
        auto* column = new QVBoxLayout(this);
        const int pad = theme.metrics.spacing.m;
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(theme.metrics.spacing.xs);
        auto* head = new QHBoxLayout;
        head->setSpacing(theme.metrics.spacing.xs);
        iconView_ = new QLabel(this);
        head->addWidget(iconView_);
        title_ = plainLabel(label, this);
        theme.text.titleSmall.withWeight(700).applyTo(title_);
        head->addWidget(title_, 1);
        column->addLayout(head);
        QLabel* said = plainLabel(words, this);
        said->setWordWrap(true);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(said);
        column->addWidget(said);
        // The two cards stand side by side at one height; the stretch keeps the shorter one's text
        // at the top.
        column->addStretch();
        // Has to come last, as it fills the icon and title labels made above.
        setChosen(false);
    }
    // The icon's colour and the check mark are set on the labels here, while the ground and border
    // are painted from chosen_, hence the update().
    void setChosen(bool chosen) {
        chosen_ = chosen;
        const Theme& theme = Theme::of(this);
        const QColor ink = chosen ? theme.scheme.primary : theme.mutedText();
        iconView_->setPixmap(VeltoIcons::pixmap(icon_, theme.metrics.spacing.l, ink));
        title_->setText(chosen ? label_ + QStringLiteral(" ✓") : label_);
        update();
    }
    bool chosen() const { return chosen_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = Theme::of(this).scheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(chosen_ ? QPen(s.primary, kChoiceBorder) : Qt::NoPen);
        p.setBrush(chosen_ ? s.primaryContainer.value_or(s.surface) : s.surfaceContainer.value_or(s.surface));
        // A pen is centred on its path, so the 2-pixel border needs the box drawn in by 1 to stay
        // wholly inside the widget.
        const double half = kChoiceBorder / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 12, 12);
    }

private:
    QString icon_;
    QString label_;
    QLabel* iconView_;
    QLabel* title_;
    bool chosen_ = false;
};

// The round send button: a spinner while sending, else the send or the lock icon.
class SendButton : public QPushButton {
public:
    explicit SendButton(QWidget* parent) : QPushButton(parent) {
        setFixedSize(kSendSize, kSendSize);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Send"));
        Tooltip::attach(this, QStringLiteral("Send"));
        spinner_ = new BusySpinner(24, 2.5, Theme::of(parent).scheme.onPrimary, this);
        // 52 - 2 × 14 leaves 24, the spinner's own size and also the icon's box in paintEvent.
        // rect() is only right because setFixedSize came first.
        spinner_->setGeometry(rect().adjusted(14, 14, -14, -14));
        spinner_->hide();
    }
    // Sets the look and does not make the button visible. The name hides QWidget::show(), so a
    // plain show() cannot be called through a SendButton.
    void show(bool isPublic, bool sending) {
        icon_ = isPublic ? QStringLiteral("send") : QStringLiteral("lock");
        spinner_->setVisible(sending);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = Theme::of(this).scheme;
        QColor ground = s.primary;
        QColor ink = s.onPrimary;
        // Sending also disables the button, so the spinner turns on this faint ground.
        if (!isEnabled()) {
            ground = s.onSurface;
            ground.setAlphaF(0.12f);
            ink = s.onSurface;
            ink.setAlphaF(0.38f);
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(hasFocus() ? QPen(s.secondary, 2) : Qt::NoPen);
        p.setBrush(ground);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (!spinner_->isVisible()) VeltoIcons::paint(p, QRectF(rect()).adjusted(14, 14, -14, -14), icon_, ink);
    }

private:
    QString icon_ = QStringLiteral("send");
    BusySpinner* spinner_;
};

// A change that goes over the limit is refused whole and not cut: pasting ten characters with four
// left leaves the text as it was. Reaching the limit exactly is allowed.
InputFormatter replyLimit() {
    return [](const TextValue& old, const TextValue& proposed) {
        return graphemes::count(proposed.text) > kReplyLimit ? old : proposed;
    };
}

// The sheet's content. The text controller holds the text, public__ the audience and sending_
// whether a reply is on its way; redraw() derives the counter, the field's height and the send
// button from them.
class ReplySheet : public QWidget {
public:
    ReplySheet(Broadcast post, QString name, PostPageServices services, QWidget* parent)
        : QWidget(parent), post_(std::move(post)), name_(std::move(name)), services_(std::move(services)),
          text_(new TextController({}, this)) {
        const Theme& theme = Theme::of(parent);
        auto* column = new QVBoxLayout(this);
        const int side = theme.metrics.spacing.l;
        column->setContentsMargins(side, 0, side, theme.metrics.spacing.m);
        column->setSpacing(theme.metrics.spacing.m);

        // These three make the cards, field, counter and send button. They must run before the
        // connections and choose(true) below, which use those pointers.
        column->addLayout(heading());
        column->addLayout(audienceCards());
        column->addLayout(writingRow());

        connect(send_, &QPushButton::clicked, this, [this] { send(); });
        connect(text_, &TextController::changed, this, [this] { redraw(); });
        choose(true);
        // Queued so that the field takes the focus after this constructor has returned. qOverload
        // picks the setFocus without arguments.
        QMetaObject::invokeMethod(field_, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }

    QPlainTextEdit* field() const { return field_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Control with Return, or with the keypad's Enter, sends. Returning true keeps the key
            // from the field, so no line break is added; without Control the key goes on as usual.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
                send();
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // The author's picture, "Reply to <name>" and the start of the post.
    QHBoxLayout* heading() {
        const Theme& theme = Theme::of(this);
        auto* head = new QHBoxLayout;
        head->setSpacing(theme.metrics.spacing.m);
        if (QWidget* picture = pictureOf(services_, post_.userId, name_, this)) head->addWidget(picture, 0, Qt::AlignTop);
        auto* heads = new QVBoxLayout;
        heads->setSpacing(theme.metrics.spacing.xxs);
        QLabel* to = plainLabel(QStringLiteral("Reply to ") + name_, this);
        theme.text.titleMedium.withWeight(700).applyTo(to);
        heads->addWidget(to);
        // The title names the post if it has more than blanks in it, else the start of its text
        // does; with neither, the line is left out.
        const QString about = post_.title.trimmed().isEmpty() ? post_.text.trimmed() : post_.title.trimmed();
        if (!about.isEmpty()) {
            // Made empty and styled first, because the text has to be shortened with the measures
            // of the font it will be shown in.
            QLabel* line = plainLabel(QString(), this);
            theme.text.bodySmall.withColour(theme.mutedText()).applyTo(line);
            // simplified() turns line breaks into spaces, so a post of several lines still fits
            // one line of 280 pixels. The tooltip keeps the full words.
            line->setText(line->fontMetrics().elidedText(about.simplified(), Qt::ElideRight, 280));
            line->setToolTip(about);
            heads->addWidget(line);
        }
        head->addLayout(heads, 1);
        return head;
    }
    // Public or private.
    QHBoxLayout* audienceCards() {
        const Theme& theme = Theme::of(this);
        auto* cards = new QHBoxLayout;
        cards->setSpacing(theme.metrics.spacing.s);
        // The tap handlers call choose(), which needs both cards and the field. They only run on a
        // tap, by which time the constructor has made them all.
        public_ = new AudienceCard(QStringLiteral("public"), QStringLiteral("Public"),
                                   QStringLiteral("Under the post for all who see it, once ") + name_ + QStringLiteral(" approves it"),
                                   [this] { choose(true); }, this);
        private_ = new AudienceCard(QStringLiteral("lock"), QStringLiteral("Private"),
                                    QStringLiteral("Only ") + name_ + QStringLiteral(" sees it"), [this] { choose(false); }, this);
        cards->addWidget(public_, 1);
        cards->addWidget(private_, 1);
        return cards;
    }
    // The field with its counter, and the send button.
    QHBoxLayout* writingRow() {
        const Theme& theme = Theme::of(this);
        auto* writing = new QHBoxLayout;
        writing->setSpacing(theme.metrics.spacing.s);
        auto* fieldColumn = new QVBoxLayout;
        fieldColumn->setSpacing(theme.metrics.spacing.xxs);
        field_ = new QPlainTextEdit(this);
        // Tab leaves the field for the next control, so the send button can be reached by
        // keyboard.
        field_->setTabChangesFocus(true);
        // Fixed in height because redraw() sets it from the number of lines.
        field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Filled, with round ends.
        field_->setFrameShape(QFrame::NoFrame);
        field_->setStyleSheet(QStringLiteral("QPlainTextEdit { border-radius: %1px; padding: %2px %3px; background: %4; }")
                                  .arg(kFieldRadius)
                                  .arg(theme.metrics.spacing.xs)
                                  .arg(theme.metrics.spacing.m)
                                  .arg(theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface).name()));
        text_->setFormatters({emojiFormatter(), replyLimit()});
        PlainTextBinding::bind(text_, field_);
        field_->installEventFilter(this);
        fieldColumn->addWidget(field_);
        counter_ = plainLabel(QString(), this);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(counter_);
        counter_->setAlignment(Qt::AlignRight);
        fieldColumn->addWidget(counter_);
        writing->addLayout(fieldColumn, 1);
        send_ = new SendButton(this);
        // The stretch pushes the button to the bottom, beside the last line of a tall field, and
        // the strip below it makes up for the counter under the field.
        sendColumn_ = new QVBoxLayout;
        sendColumn_->addStretch();
        sendColumn_->addWidget(send_);
        sendGap_ = new QWidget(this);
        sendColumn_->addWidget(sendGap_);
        writing->addLayout(sendColumn_);
        return writing;
    }
    // Called on each tap on a card and once by the constructor, so the cards, the hint and the
    // button's icon always start from one value. The hint doubles as the field's accessible name.
    void choose(bool isPublic) {
        public__ = isPublic;
        public_->setChosen(isPublic);
        private_->setChosen(!isPublic);
        const QString hint = isPublic ? QStringLiteral("Write a public reply") : QStringLiteral("Write to ") + name_;
        field_->setPlaceholderText(hint);
        field_->setAccessibleName(hint);
        redraw();
    }
    // Runs after each change of the text, the audience or the sending state, and may be called at
    // any time once the parts exist.
    void redraw() {
        const QString words = replyCounterWords(text_->text());
        // This event goes out only when the counter comes up from nothing. The new text is set
        // before the event is delivered, so a screen reader asking for the name gets the number.
        if (words != counter_->text() && !words.isEmpty() && counter_->text().isEmpty()) {
            QAccessibleEvent shown(counter_, QAccessible::NameChanged);
            counter_->setText(words);
            QAccessible::updateAccessibility(&shown);
        }
        counter_->setText(words);
        counter_->setVisible(!words.isEmpty());
        // With the counter showing, the button is lifted by 24 so that it stays level with the
        // field and not with the counter.
        sendGap_->setFixedHeight(words.isEmpty() ? 2 : 24);
        // One to six lines, growing with the text.
        const int lines = std::clamp(int(field_->document()->size().height()), 1, 6);
        const int pad = Theme::of(this).metrics.spacing.m;
        // Three lines with a line spacing of 18 and a pad of 12 come to 3 × 18 + 2 × 12 = 78.
        field_->setFixedHeight(lines * QFontMetrics(field_->font()).lineSpacing() + 2 * pad);
        send_->setEnabled(!text_->text().trimmed().isEmpty() && !sending_);
        send_->show(public__, sending_);
    }
    void send() {
        // Needed besides the disabled button, because Control with Return comes here without
        // passing through it.
        if (text_->text().trimmed().isEmpty() || sending_) return;
        // Set before the task starts, so a second press during the sending returns at the check
        // above.
        sending_ = true;
        redraw();
        startOwnedTask(this, kRepliesArea, [this]() -> QCoro::Task<> {
            // Kept from the start, so the banner speaks of the audience the reply was sent to even
            // if the other card is tapped meanwhile.
            const bool isPublic = public__;
            auto sending = attempt(guarded(this, services_.posts.reply(post_, text_->text(), isPublic)));
            const std::exception_ptr failure = (co_await sending).failure();
            if (failure) {
                // The sheet stays open with its text, ready for another try. After a success
                // sending_ stays true, so nothing more can be sent while the sheet closes.
                sending_ = false;
                redraw();
                NotificationBar::show(this, QStringLiteral("Not sent: ") + friendlyError(failure));
                co_return;
            }
            // The good news is shown over the navigator and not over this sheet, which is about to
            // close.
            const QWidget* below = Navigator::of(this);
            NotificationBar::show(below, isPublic ? QStringLiteral("Sent. It shows once ") + name_ + QStringLiteral(" approves it.")
                                                  : QStringLiteral("Sent to ") + name_ + QStringLiteral(" alone."));
            // The true given here becomes the answer of showBroadcastReply, on which the section
            // reloads.
            Navigator::close(this, QVariant(true));
        });
    }

    Broadcast post_;
    QString name_;
    PostPageServices services_;
    TextController* text_;
    AudienceCard* public_ = nullptr;
    AudienceCard* private_ = nullptr;
    QPlainTextEdit* field_ = nullptr;
    QLabel* counter_ = nullptr;
    SendButton* send_ = nullptr;
    QVBoxLayout* sendColumn_ = nullptr;
    QWidget* sendGap_ = nullptr;
    // The choice itself, true for public; public_ with one underscore is the card.
    bool public__ = true;
    bool sending_ = false;
};


}  // namespace

QCoro::Task<bool> showBroadcastReply(const QWidget* context, Broadcast post, QString name, PostPageServices services) {
    // The builder owns its copies of the post, name and services, since the sheet may be built
    // after this function's arguments were moved from. Each call copies them into a new sheet.
    SheetBuilder builder = [post = std::move(post), name = std::move(name), services](QWidget* parent) -> QWidget* {
        return new ReplySheet(post, name, services, parent);
    };
    VeltoSheetOptions options;
    options.dragHandle = true;
    auto opening = veltoSheet<bool>(context, std::move(builder), options);
    const std::optional<bool> sent = co_await opening;
    // A sheet closed in any other way than by sending has no value, which counts as not sent.
    co_return sent.value_or(false);
}

// The same sheet with the app's own services.
QCoro::Task<bool> showBroadcastReply(const QWidget* context, Broadcast post, QString name) {
    auto opening = showBroadcastReply(context, std::move(post), std::move(name), PostPageServices::app());
    co_return co_await opening;
}

}  // namespace velto
