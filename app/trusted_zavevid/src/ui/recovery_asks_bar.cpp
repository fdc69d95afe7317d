/*
 * Keeps a column of cards in step with what FriendRecovery holds: resets of the member's own
 * password first, then asks from friends. A timer leads to read(), which refreshes recovery_; its
 * changed signal, or a change in the friends list, leads to rebuild(), which keeps, adds and
 * deletes cards by id. Button presses run as tasks owned by their card and end in sendAndTell(),
 * which puts the outcome in a banner. Bars over the same FriendRecovery share one reading rhythm
 * through the static list in standingBars(), so a bar must be on that list while it lives and off
 * it once it is gone.
 */
#include "trusted_zavevid/src/ui/recovery_asks_bar.h"

#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "api_client/src/api_exception.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace velto {


namespace {

constexpr int kVideoHeight = 220;
constexpr double kPictureRadius = 60;

// The label wraps, so long sentences grow in height instead of widening the card. The style is
// applied last, once the label exists with its text and parent.
QLabel* textLine(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

// Banners go on the root navigator, so they outlive a card that leaves with its ask.
const QWidget* bannerContext(const QWidget* card) {
    // Without a root navigator the card itself carries the banner, and an answer whose card has
    // gone by then is told nowhere.
    if (Navigator* root = Navigator::root()) return root;
    return card;
}

// Sends an answer and tells how it went in the banner, while the banner's page is still there.
QCoro::Task<> sendAndTell(QCoro::Task<> sending, QString done, const QWidget* bannerAt) {
    // The page can be deleted while the answer is on its way, so the raw pointer is turned into a
    // QPointer before the first wait; it reads as null once the page is gone.
    QPointer<const QWidget> banner(bannerAt);
    QString said = done;
    try {
        co_await sending;
    } catch (const ApiException& refusal) {
        // A refusal by the server becomes the banner's text in place of `done`. Other exceptions
        // are not caught here: they go on to whoever awaits this task, and no banner is shown.
        said = refusal.message;
    }
    if (banner) NotificationBar::show(banner, said);
}

QWidget* cardOf(QWidget* content, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const int l = theme.metrics.spacing.l;
    return new VeltoCard(content, QMargins(l, l, l, l), QMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs,
                                                                  theme.metrics.spacing.s, theme.metrics.spacing.xs),
                         parent);
}

// An ask from a friend who cannot log in: their video beside their own picture, and the two answers.
class AskCard : public QWidget {
public:
    AskCard(RecoveryAsk ask, FriendRecovery& recovery, RecoveryAsksSources& sources, QWidget* parent)
        : QWidget(parent), ask_(std::move(ask)), recovery_(recovery), sources_(sources) {
        // `ask` has been moved into ask_ by now, so everything below must read ask_; the parameter
        // no longer holds the name or id reliably.
        const Theme& theme = Theme::of(parent);
        auto* content = new QWidget(this);
        QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.m);
        column->addWidget(textLine(ask_.name + QStringLiteral(" can't log in"),
                                   theme.text.titleMedium.withWeight(600).withColour(theme.scheme.onSurface), content));
        column->addWidget(textLine(QStringLiteral("They forgot their password and ask you, a trusted friend, to confirm "
                                                  "it is them. Watch the video they just recorded beside their profile "
                                                  "picture. If you can, speak to them first."),
                                   theme.text.bodyMedium.withColour(theme.scheme.onSurface), content));
        auto* row = new QHBoxLayout;
        row->setSpacing(theme.metrics.spacing.l);
        auto* videoColumn = new QVBoxLayout;
        video_ = new QWidget(content);
        video_->setObjectName("recoveryAskVideo");
        // The height is fixed because the content changes from spinner to player or text later;
        // the buttons below must not jump when it does.
        video_->setFixedHeight(kVideoHeight);
        // The rule is tied to the object name so that it styles this box alone and is not
        // inherited by the spinner, player or label put inside it.
        video_->setStyleSheet(QStringLiteral("#recoveryAskVideo{border-radius:12px;}"));
        videoLayout_ = new QVBoxLayout(video_);
        videoLayout_->setContentsMargins(0, 0, 0, 0);
        videoColumn->addWidget(video_);
        const TextStyle small = theme.text.bodySmall.withColour(theme.mutedText());
        videoColumn->addWidget(textLine(QStringLiteral("Recorded just now"), small, content));
        row->addLayout(videoColumn, 1);
        auto* pictureColumn = new QVBoxLayout;
        pictureColumn->addWidget(sources_.picture(ask_.userId, ask_.name, kPictureRadius, content), 0, Qt::AlignHCenter);
        pictureColumn->addWidget(textLine(QStringLiteral("Their profile picture"), small, content), 0, Qt::AlignHCenter);
        pictureColumn->addStretch();
        row->addLayout(pictureColumn);
        column->addLayout(row);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(theme.metrics.spacing.s);
        yes_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("This is ") + ask_.name, QStringLiteral("verified_user"), content);
        no_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("This is not ") + ask_.name, QStringLiteral("block"), content);
        buttons->addWidget(yes_);
        buttons->addWidget(no_);
        column->addLayout(buttons);
        connect(yes_, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("recovery answer"), [this] { return answer(true); }); });
        connect(no_, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("recovery answer"), [this] { return answer(false); }); });

        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(cardOf(content, this));
        // loading_ is still true here, so this first call draws the spinner. It needs video_ and
        // videoLayout_, so it comes after the layout is built, and it comes before the fetch so
        // that the box is not empty meanwhile.
        showVideo();
        startOwnedTask(this, QStringLiteral("recovery video"), [this] { return fetchVideo(); });
    }

private:
    QCoro::Task<> fetchVideo() {
        auto fetching = guarded(this, recovery_.video(ask_.id));
        std::optional<RecoveryVideo> video = co_await fetching;
        // Both fields are set before showVideo(), which chooses what to draw from them alone. An
        // empty result is a normal outcome and leads to the text that points to the chat.
        loading_ = false;
        videoBytes_ = std::move(video);
        showVideo();
    }

    void showVideo() {
        const Theme& theme = Theme::of(this);
        // takeAt(0) gives up the item without deleting it, and deleting a layout item does not
        // delete its widget, so both are deleted here. It returns null on an empty layout, which
        // ends the loop; on the first call nothing is removed.
        while (QLayoutItem* item = videoLayout_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        if (loading_) {
            videoLayout_->addWidget(new BusySpinner(28, 3, theme.scheme.primary, video_), 0, Qt::AlignCenter);
        } else if (videoBytes_ && RecoveryAsks::hooks.recoveryVideoView) {
            // The player gets its bytes from videoBytes_, a field of the card, so they stay in
            // place for as long as the card does. With a video but no hook set, the branch below
            // is taken instead.
            videoLayout_->addWidget(RecoveryAsks::hooks.recoveryVideoView(videoBytes_->bytes, videoBytes_->type, video_));
        } else {
            QLabel* pointer = textLine(QStringLiteral("Watch their video in your chat with them."),
                                       theme.text.bodyMedium.withColour(theme.scheme.onSurface), video_);
            pointer->setAlignment(Qt::AlignCenter);
            videoLayout_->addWidget(pointer);
        }
    }

    void setAnswering(bool answering) {
        yes_->setEnabled(!answering);
        no_->setEnabled(!answering);
    }

    // Each answer has a step before it that the member can back out of: a yes passes through the
    // appear-online question, a no through a confirmation that spells out the consequences.
    // Backing out returns before setAnswering(true), so both buttons are still usable and nothing
    // has been sent.
    QCoro::Task<> answer(bool approve) {
        // Looked up once, before any wait, and used for the questions as well as the final banner.
        const QWidget* context = bannerContext(this);
        if (approve) {
            auto asking = guarded(this, sources_.appearOnlineFirst(context, ask_.userId, QStringLiteral("confirm it is them"), ask_.name));
            if (!co_await asking) co_return;
        } else {
            VeltoConfirmParts parts;
            parts.words = QStringLiteral("Their password reset stops, and they can't ask their friends again for 24 "
                                         "hours. ") + ask_.name + QStringLiteral(" is warned on their own devices.");
            parts.cancelLabel = QStringLiteral("Back");
            parts.confirmLabel = QStringLiteral("This is not ") + ask_.name;
            auto confirming = guarded(this, veltoConfirm(context, QStringLiteral("This is not ") + ask_.name + QStringLiteral("?"), parts));
            if (!co_await confirming) co_return;
        }
        // From here the answer is on its way; both buttons go off so that a second press cannot
        // send another or an opposite one.
        setAnswering(true);
        const QString name = ask_.name;
        // The closing words are composed before sending, as a string of their own, so the banner
        // does not have to read ask_ from a card that may be gone.
        const QString done = approve ? QStringLiteral("Thank you: you confirmed it is ") + name + QStringLiteral(".")
                                     : QStringLiteral("Stopped: you said it is not ") + name + QStringLiteral(".");
        // The card may leave with the read that follows the answer; the banner does not need it.
        auto answering = guarded(this, sendAndTell(recovery_.answer(ask_.id, approve), done, context));
        co_await answering;
        // This is reached after a refusal too, because sendAndTell() turns that into a banner; if
        // the card is still open the member can answer again.
        setAnswering(false);
    }

    RecoveryAsk ask_;
    FriendRecovery& recovery_;
    RecoveryAsksSources& sources_;
    bool loading_ = true;
    std::optional<RecoveryVideo> videoBytes_;
    QWidget* video_;
    QVBoxLayout* videoLayout_;
    VeltoButton* yes_;
    VeltoButton* no_;
};

// Gives the local time of day in the reader's own short format, without the date. A format such as
// "HH:mm:ss" loses its ":ss" and becomes "HH:mm"; one without seconds is unchanged. For example,
// 18:05 UTC reads as 20:05 on a device two hours ahead.
QString hoursAndMinutes(const QDateTime& time) {
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    return QLocale().toString(time.toLocalTime().time(), format);
}

// With approved 1, required 2, device "Laptop" and friends Ana and Ben asked, this gives "With
// your trusted friends on Laptop: 1 of 2 confirmed so far (asked: Ana, Ben)." The sentence about
// the replacement time follows when waitEndsAt is set.
QString ownerWords(const RecoveryAbout& about) {
    QString words = QStringLiteral("With your trusted friends");
    if (!about.deviceName.isEmpty()) words += QStringLiteral(" on ") + about.deviceName;
    // The names are filled in last: each arg() replaces the lowest numbered marker in the whole
    // text, so a name containing "%1" would be altered by a later one. The device name stays
    // outside this literal for the same reason.
    words += QStringLiteral(": %1 of %2 confirmed so far (asked: %3).").arg(about.approved).arg(about.required).arg(about.zavevid.join(QStringLiteral(", ")));
    if (about.waitEndsAt)
        words += QStringLiteral(" Your password is replaced at ") +
                 hoursAndMinutes(*about.waitEndsAt) +
                 QStringLiteral(" unless you cancel.");
    return words;
}

// A reset of the member's own password, on every device still signed in; one press stops it.
class OwnerCard : public QWidget {
public:
    OwnerCard(RecoveryAbout about, FriendRecovery& recovery, QWidget* parent)
        : QWidget(parent), about_(std::move(about)), recovery_(recovery) {
        const Theme& theme = Theme::of(parent);
        auto* content = new QWidget(this);
        QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.m);
        auto* heading = new QHBoxLayout;
        heading->addWidget(new VeltoIcon(QStringLiteral("warning"), 24, theme.scheme.error, content));
        heading->addWidget(textLine(QStringLiteral("Someone is resetting your password"),
                                    theme.text.titleMedium.withWeight(600).withColour(theme.scheme.error), content), 1);
        column->addLayout(heading);
        // Kept in a field because setAbout() replaces its text when the counts move on.
        words_ = textLine(ownerWords(about_), theme.text.bodyMedium.withColour(theme.scheme.onSurface), content);
        column->addWidget(words_);
        cancel_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Cancel, this isn't me"), QStringLiteral("close"), content);
        const QColor error = theme.scheme.error;
        const QColor onError = theme.scheme.onError;
        // Appended to the button's existing sheet, so the rest of its look stays. The rule covers
        // the enabled state alone, which leaves the disabled look in place while a cancel is being
        // sent.
        cancel_->setStyleSheet(cancel_->styleSheet() +
                               QStringLiteral("QPushButton:enabled{background:%1;color:%2;}").arg(error.name(), onError.name()));
        column->addWidget(cancel_);
        connect(cancel_, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("recovery cancel"), [this] { return cancel(); }); });
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(cardOf(content, this));
    }

    // A later read of the same reset: the counts and the time move on, the card and its button stay.
    void setAbout(RecoveryAbout about) {
        // The button is left alone here, so a read that lands during a cancel does not switch it
        // back on.
        about_ = std::move(about);
        words_->setText(ownerWords(about_));
    }

private:
    QCoro::Task<> cancel() {
        // There is no question first: the press sends the cancel straight away. The button stays
        // off until the reply, then comes back, also after a refusal, so the member can try again.
        cancel_->setEnabled(false);
        auto cancelling = guarded(this, sendAndTell(recovery_.cancel(about_.id),
                                                    QStringLiteral("Stopped. Your password is unchanged; asking your "
                                                                   "friends is locked for 24 hours."),
                                                    bannerContext(this)));
        co_await cancelling;
        cancel_->setEnabled(true);
    }

    RecoveryAbout about_;
    FriendRecovery& recovery_;
    QLabel* words_;
    VeltoButton* cancel_;
};

}  // namespace

RecoveryAsksSources& RecoveryAsksSources::app() {
    struct App final : RecoveryAsksSources {
        bool isFriend(qint64 userId) override { return VeltoZavevid::instance().isFriend(userId); }
        void watchFriends(QObject* receiver, std::function<void()> moved) override {
            // The receiver is the connection's context object, so Qt drops the connection when it
            // is destroyed and `moved` is not called for a bar that is gone.
            QObject::connect(&VeltoZavevid::instance(), &VeltoZavevid::changed, receiver, std::move(moved));
        }
        QWidget* picture(qint64 userId, const QString& name, double radius, QWidget* parent) override {
            return new MemberPicture(MemberPictureOptions{.theirsOnly = true, .userId = userId, .name = name, .radius = radius},
                                     parent);
        }
        QCoro::Task<bool> appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name) override {
            // The velto:: prefix picks the free function; without it the name would find this
            // member function first.
            return velto::appearOnlineFirst(context, userId, std::move(action), std::move(name), AppearOffline::instance());
        }
    };
    // A function-local static: made on the first call and kept until the program ends, so bars can
    // hold a reference to it.
    static App sources;
    return sources;
}

RecoveryAsks::RecoveryAsks(FriendRecovery& recovery, RecoveryAsksSources& sources, QWidget* parent)
    : QWidget(parent), recovery_(recovery), sources_(sources), column_(new QVBoxLayout(this)) {
    setObjectName("recoveryAsks");
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Maximum makes the size hint the upper limit, so spare height goes to the page below and not
    // into the cards.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(&recovery_, &FriendRecovery::changed, this, &RecoveryAsks::rebuild);
    sources_.watchFriends(this, [this] { rebuild(); });
    // Shows at once what recovery_ already knows, without waiting for a read.
    rebuild();
    // On the list before the first read, but with readAt_ empty, so lastRead() passes over this
    // bar until it has read.
    standingBars().push_back(this);
    // Inside a page it reads only while that page is in front; alone it reads from the start.
    if (parent) parent->installEventFilter(this);
    // A parent that is already visible will not send the Show event the filter waits for, so
    // reading starts here. A parent still hidden starts it later through eventFilter().
    if (!parent || parent->isVisible()) comeToFront();
}

// The list holds plain pointers that lastRead() follows, so a destroyed bar must not stay on it.
RecoveryAsks::~RecoveryAsks() { std::erase(standingBars(), this); }

bool RecoveryAsks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Show) comeToFront();
        // Hiding stops the timer but leaves readAt_, so the next page in front still counts from
        // this bar's last read. The event is only observed and goes on to the parent as usual.
        if (event->type() == QEvent::Hide) reads_.cancel();
    }
    return QWidget::eventFilter(watched, event);
}

std::vector<RecoveryAsks*>& RecoveryAsks::standingBars() {
    static std::vector<RecoveryAsks*> bars;
    return bars;
}

std::optional<Timestamp> RecoveryAsks::lastRead() const {
    std::optional<Timestamp> last;
    for (const RecoveryAsks* bar : standingBars()) {
        // Bars are matched by the address of their FriendRecovery, so one reading for another
        // object does not count. Hidden bars do count, as does this one; if none has read yet, the
        // result is empty.
        if (&bar->recovery_ == &recovery_ && bar->readAt_ && (!last || *bar->readAt_ > *last)) last = bar->readAt_;
    }
    return last;
}

void RecoveryAsks::comeToFront() {
    // Every page has a bar, but they stand for one: a page coming to the front goes on with
    // the minute of the reads before it rather than starting one of its own.
    const std::optional<Timestamp> last = lastRead();
    // With a last read at 10:00:40 and a page shown at 10:01:10, the next read is due at 10:01:40,
    // so the wait is 30,000 ms. If that read was at 09:50:00 the due time has passed, the wait is
    // negative and the read starts at once. With no read before, the due time is now.
    const Timestamp due = last ? last->plusSeconds(kReadEvery.count()) : Clock::nowUtc();
    const qint64 waitMillis = due.millis() - Clock::nowUtc().millis();
    if (waitMillis <= 0) {
        readNow();
        return;
    }
    reads_ = Timer::singleShot(std::chrono::milliseconds(waitMillis), [this] { readNow(); }, this);
}

void RecoveryAsks::readNow() {
    // The minute counts from the start of a read, not its end, and the next timer is set before
    // the outcome is known. A slow or failed read therefore does not stop the rhythm.
    readAt_ = Clock::nowUtc();
    reads_ = Timer::singleShot(kReadEvery, [this] { readNow(); }, this);
    startOwnedTask(this, QStringLiteral("recovery asks"), [this] { return read(); });
}

// Nothing is returned: new data reaches the cards through the changed signal. A failure is logged
// and the cards stay as they are until a later read.
QCoro::Task<> RecoveryAsks::read() {
    try {
        auto reading = guarded(this, recovery_.refresh());
        co_await reading;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("recovery asks: ") + QString::fromUtf8(error.what()));
    }
}

// Cards still wanted are taken out of the old table into a new one, so whatever is left in the old
// table is out of date and gets deleted. With cards for resets 4 and 7 and a list of 7 and 9, card
// 7 is updated, 9 is made and 4 is deleted. `at` runs on through both loops, which keeps the owner
// cards above the ask cards.
void RecoveryAsks::rebuild() {
    int at = 0;
    QHash<qint64, QWidget*> keptOwners;
    for (const RecoveryAbout& about : recovery_.running()) {
        QWidget* card = ownerCards_.take(about.id);
        if (card)
            static_cast<OwnerCard*>(card)->setAbout(about);
        else
            card = new OwnerCard(about, recovery_, this);
        column_->insertWidget(at++, card);
        keptOwners.insert(about.id, card);
    }
    qDeleteAll(ownerCards_);  // resets no longer running
    // The old table now points at deleted cards, so it is replaced before anything can look into
    // it.
    ownerCards_ = std::move(keptOwners);
    QHash<qint64, QWidget*> kept;
    for (const RecoveryAsk& ask : recovery_.openAsks()) {
        // A skipped ask leaves its card in askCards_, so the card of someone who is no longer a
        // friend is deleted below with the closed ones.
        if (!sources_.isFriend(ask.userId)) continue;
        QWidget* card = askCards_.take(ask.id);
        if (!card) card = new AskCard(ask, recovery_, sources_, this);
        column_->insertWidget(at++, card);
        kept.insert(ask.id, card);
    }
    qDeleteAll(askCards_);  // asks no longer open
    askCards_ = std::move(kept);
    // hasCards() reads this visibility, so it is set before the signal goes out. The signal
    // follows each rebuild, whether or not the set of cards changed.
    setVisible(!ownerCards_.isEmpty() || !askCards_.isEmpty());
    emit cardsChanged();
}

// The shell is the bar's parent, so showing and hiding the shell starts and stops the reads.
// During construction the shell is not visible yet, so the first read waits for it to be shown.
RecoveryAsksShell::RecoveryAsksShell(QWidget* child, FriendRecovery& recovery, RecoveryAsksSources& sources, QWidget* parent)
    : QWidget(parent), bar_(new RecoveryAsks(recovery, sources, this)), child_(child) {
    QVBoxLayout* column = flushColumn(this);
    bar_->setAutoFillBackground(true);
    column->addWidget(bar_);
    // The shell takes ownership of the page here. setParent() also hides a widget, which is why
    // show() is called on it below.
    child_->setParent(this);
    column->addWidget(child_, 1);
    child_->show();
}

}  // namespace velto
