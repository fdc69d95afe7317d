/*
 * Builds the add-friend page and carries a PIN, typed or scanned, to a friend request. Typed text
 * goes through typed() and scanned text through found(); both end in askHere(), which sends the
 * request and, when a member is named, closes the page and hands over to onFriend. A scanned
 * session code goes to onSession instead. The member's own code and PIN are rebuilt by
 * showOwnCode() each time VeltoPins reports a change. busy_, lastText_ and lastAt_ keep the stream
 * of scanner readings from starting the same work twice.
 */
#include "zavevid/src/ui/add_friend_page.h"

#include "account/src/services/velto_pins.h"
#include "media/src/camera_media_exception.h"
#include "media/src/platform_sharing.h"
#include "pin_qr/src/ui/qr_thumb.h"
#include "qr_scan/src/ui/qr_scan_view.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include "words/src/public_pin_text.h"
#include "zavevid/src/ui/add_friend.h"
#include "zavevid/src/ui/public_pin_input.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace velto {

namespace {

const QString kNoPinYet = QStringLiteral("Your public pin has not come yet.");

QString inviteText(const QString& pin, const QUrl& link) {
    return QStringLiteral("Be my friend on Velto One: my pin is ") + pin + QStringLiteral(". ") + link.toString();
}

}  // namespace

AddFriendPage::AddFriendPage(VeltoPins& pins, VeltoZavevid& friends, AddFriendActions actions, QWidget* parent)
    : PageFrame(QStringLiteral("Add a friend"), parent), pins_(pins), friends_(friends), actions_(std::move(actions)) {
    setObjectName("addFriendPage");
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = bodyLayout();
    column->setSpacing(theme.metrics.spacing.m);

    // Stays empty here; showOwnCode() fills it at the end of the constructor and again on each
    // change of the pins.
    ownRow_ = new QWidget(body());
    flushRow(ownRow_, theme.metrics.spacing.m);
    column->addWidget(ownRow_);
    column->addWidget(pinRow());

    auto* heading = new QWidget(body());
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    headingRow->addWidget(new VeltoIcon(QStringLiteral("qr_code"), 20, theme.scheme.primary, heading));
    // The presence of onSession alone decides the wording, in line with found(), which takes
    // session codes just when that hook is set.
    auto* headingText = new QLabel(actions_.onSession ? QStringLiteral("Scan their QR code, or their sharing session's")
                                                      : QStringLiteral("Scan their QR code"),
                                   heading);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(headingText);
    headingRow->addWidget(headingText, 1);
    column->addWidget(heading);

    auto* scanArea = new QWidget(body());
    auto* scanGrid = new QGridLayout(scanArea);
    scanGrid->setContentsMargins(0, 0, 0, 0);
    // The scanner and the progress bar share one grid cell, so the bar lies over the lower edge of
    // the picture and showing it does not move the layout.
    scanGrid->addWidget(new QrScanView([this](const QString& text) { found(text); }, scanArea), 0, 0);
    progress_ = new LinearProgress(std::nullopt, scanArea);
    progress_->setBarHeight(3);
    progress_->setAccessibleName(QStringLiteral("Adding"));
    progress_->hide();
    scanGrid->addWidget(progress_, 0, 0, Qt::AlignBottom);
    scanArea->setMinimumHeight(240);
    column->addWidget(scanArea, 1);

    // Connected before the refresh below starts, so that a change it reports redraws the row. The
    // direct call fills the row with what is known now.
    connect(&pins_, &VeltoPins::changed, this, &AddFriendPage::showOwnCode);
    showOwnCode();
    if (pins_.pins().isEmpty()) startTask(QStringLiteral("pins"), pins_.refresh());
}

QWidget* AddFriendPage::ownCodeBox() {
    const Theme& theme = Theme::of(this);
    // A PIN already held wins over loading and over an error, so a refresh that is running or has
    // failed does not take the code away. Without a PIN the box shows a spinner while loading,
    // then the error or the general sentence.
    if (const auto pin = pins_.first()) return new QrThumb(pins_.inviteLink(*pin).toString(), QrThumb::kSide, ownRow_);
    auto* box = new QWidget(ownRow_);
    box->setFixedSize(136, 136);
    auto* layout = new QVBoxLayout(box);
    if (pins_.loading()) {
        layout->addWidget(new BusySpinner(28, 3, theme.scheme.primary, box), 0, Qt::AlignCenter);
    } else {
        auto* why = new QLabel(pins_.error().value_or(kNoPinYet), box);
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignCenter);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(why);
        layout->addWidget(why);
    }
    return box;
}

// The member's own code on the left; what to do, the PIN and sharing the link on the right.
void AddFriendPage::showOwnCode() {
    // Deleting a widget also takes it out of its layout, so the row is empty before the new pair
    // is added. On the first call both pointers are null, which delete accepts.
    delete ownCode_;
    delete ownDetails_;
    const Theme& theme = Theme::of(this);
    // The cast is unchecked: it relies on flushRow having given ownRow_ a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(ownRow_->layout());
    ownCode_ = ownCodeBox();
    row->addWidget(ownCode_, 0, Qt::AlignTop);

    ownDetails_ = new QWidget(ownRow_);
    auto* details = new QVBoxLayout(ownDetails_);
    details->setContentsMargins(0, 0, 0, 0);
    auto* how = new QLabel(QStringLiteral("Let them scan your code to send you a friend request; you accept it. Or add "
                                          "them: scan theirs below, or type their pin."),
                           ownDetails_);
    how->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(how);
    details->addWidget(how);
    if (const auto pin = pins_.first()) {
        auto* pinText = new QLabel(*pin, ownDetails_);
        pinText->setObjectName("ownPin");
        veltoNameStyle(theme.text.titleMedium, theme.scheme.onSurface).applyTo(pinText);
        details->addWidget(pinText);
        auto* share = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Share my invite link"),
                                      QStringLiteral("share"), ownDetails_);
        // Built now and captured by value, so the click shares the PIN this button was drawn with.
        // A changed PIN brings a new button through showOwnCode().
        const QString text = inviteText(*pin, pins_.inviteLink(*pin));
        connect(share, &QPushButton::clicked, this, [this, text] {
            startOwnedTask(this, QStringLiteral("share invite"), [this, text]() -> QCoro::Task<> {
                try {
                    auto sharing = guarded(this, ShareSheet::open({}, text));
                    co_await sharing;
                } catch (const CameraMediaException& failure) {
                    NotificationBar::show(this, failure.message());
                }
            });
        });
        details->addWidget(share);
    }
    details->addStretch();
    row->addWidget(ownDetails_, 1);
}

QWidget* AddFriendPage::pinRow() {
    auto* rowBox = new QWidget(body());
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, rowBox);
    // resizeEvent() uses this pointer without a null test, so pinRow() has to run in the
    // constructor, before the page is first resized.
    pinRow_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    const Theme& theme = Theme::of(this);
    auto* fieldRow = new QHBoxLayout();
    fieldRow->addWidget(new VeltoIcon(PublicPinInput::kIcon, 24,
                                      theme.mutedText(), rowBox));
    controller_ = new TextController({}, this);
    controller_->setFormatters(PublicPinInput::formatters());
    field_ = new TextField(controller_, PublicPinInput::decoration(), rowBox);
    // A hint to on-screen keyboards only; it does not filter what a hardware keyboard or a paste
    // enters. The formatters set on the controller are separate from it.
    field_->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    // Return and the button below start the same task under the same name.
    connect(field_->input(), &QLineEdit::returnPressed, this,
            [this] { startOwnedTask(this, QStringLiteral("add friend"), [this] { return typed(); }); });
    fieldRow->addWidget(field_, 1);
    row->addLayout(fieldRow, 1);
    auto* send = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Send Friend Request"),
                                 QStringLiteral("person_add"), rowBox);
    send->setMinimumHeight(56);
    send->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(send, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("add friend"), [this] { return typed(); }); });
    row->addWidget(send);
    return rowBox;
}

QCoro::Task<> AddFriendPage::typed() {
    // An empty result ends the attempt silently, with the typed text left in the field.
    const QString pin = PublicPinInput::pin(controller_->text());
    if (pin.isEmpty()) co_return;
    // A friend found closes the page.
    auto asking = guarded(this, askHere(pin));
    co_await asking;
    controller_->setText(QString());
}

QCoro::Task<> AddFriendPage::askHere(QString pin) {
    // Passes false for confirm: typing a PIN and sending it, or scanning a code, goes straight to
    // the request without the dialog.
    auto asking = guarded(this, askAddFriendByPin(this, pins_, friends_, pin, false));
    const PinOutcome outcome = co_await asking;
    // Without a member to open, as after the member's own PIN, the page stays open for another
    // try.
    if (outcome.userId <= 0) co_return;
    // The navigator is looked up before closing, while the page still stands under it, because
    // onFriend needs it afterwards as the context to open the chat from.
    Navigator* navigator = Navigator::of(this);
    Navigator::close(this);
    if (actions_.onFriend) actions_.onFriend(navigator, outcome.userId);
}

// On a narrow window the button goes under the field.
void AddFriendPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    // With kNarrow at 520, a width of 519 stacks the field and the button, and 520 puts them side
    // by side.
    pinRow_->setDirection(width() < kNarrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void AddFriendPage::setBusy(bool busy) {
    busy_ = busy;
    progress_->setVisible(busy);
}

void AddFriendPage::found(const QString& text) {
    // The scanner hands on every text it reads, so readings are dropped while one is being handled
    // or while the page is not visible.
    if (busy_ || !isVisible()) return;
    // The same text is ignored for kSameCodeWait after its handling ended: with an end at 12:00:05
    // it is taken again from 12:00:13. A different text is taken at once.
    if (lastText_ == text && Clock::nowUtc() < lastAt_.plusSeconds(kSameCodeWait.count())) return;
    // With onSession set but no isSession, every text counts as a session code and no PIN is
    // looked for.
    const bool session = actions_.onSession && (!actions_.isSession || actions_.isSession(text));
    const std::optional<QString> pin = session ? std::nullopt : PublicPinText::pinIn(text);
    if (!session && !pin) return;  // the camera keeps looking
    lastText_ = text;
    setBusy(true);
    startOwnedTask(this, QStringLiteral("add friend scan"), [this, session, text, found = pin.value_or(QString())]() -> QCoro::Task<> {
        // attempt() holds a failure back as a value, so that the time stamp and the end of the
        // busy state below happen on failure too. Without that, busy_ would stay true and found()
        // would drop every later reading.
        auto handling = attempt([&] { return guarded(this, session ? actions_.onSession(this, text) : askHere(found)); });
        const std::exception_ptr failure = (co_await handling).failure();
        // Stamped at the end, not the start, so a slow request does not use up the waiting time
        // while the code is still before the camera.
        lastAt_ = Clock::nowUtc();
        setBusy(false);
        // Passed on once the page is usable again, so the failure still reaches the task's owner.
        if (failure) std::rethrow_exception(failure);
    });
}

QCoro::Task<> showAddFriend(QWidget* context, std::function<bool(const QString&)> isSession,
                            std::function<QCoro::Task<>(QWidget*, QString)> onSession,
                            std::function<void(QWidget*, qint64)> onFriend) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    // Aggregate initialisation follows the order of the fields, onFriend first, while the
    // parameters of this function have it last.
    AddFriendActions actions{std::move(onFriend), std::move(isSession), std::move(onSession)};
    auto route = PageRoute::of(
        [actions] {
            return RouteRegistry::wrap([actions](QWidget* parent) {
                return new AddFriendPage(VeltoPins::instance(), VeltoZavevid::instance(), actions, parent);
            });
        },
        RouteSettings{QStringLiteral("add friend"), {}});
    co_await navigator->push(std::move(route));
}

}  // namespace velto
