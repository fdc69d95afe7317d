/*
 * Lays out a column that explains why the device cannot encrypt, offers two ways to get a key, and
 * runs the chosen one as a coroutine. Both buttons go through run(), which raises busy_, awaits
 * the call on keys_ and then asks keys_ whether a problem remains. busy_ and failedOnce_ hold the
 * state, and showState() turns them into the visibility of the spinner, the buttons and the
 * last-resort box. Those widgets are made once in the constructor and must exist before
 * showState() first runs. keys_ is held by reference, so it has to outlive the page.
 */
#include "device_approval/src/ui/no_key_page.h"

#include "device_approval/src/approval_keys.h"
#include "device_approval/src/ui/approval_labels.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/velto_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

NoKeyPage::NoKeyPage(ApprovalKeys& keys, QString problem, QWidget* parent)
    : PageFrame({}, parent), keys_(keys), problem_(std::move(problem)) {
    setObjectName("noKeyPage");
    setReadableWidth(true);
    setCentredVertically(true);
    body()->setMaximumWidth(520);
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    const QColor muted = theme.mutedText();
    auto* content = new QWidget(body());
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.m);
    column->addWidget(new VeltoIcon(QStringLiteral("no_encryption"), 56, s.error, content), 0, Qt::AlignHCenter);
    column->addWidget(wrappedLabel(QStringLiteral("This device can't lock your messages yet"),
                                   theme.text.headlineSmall.withWeight(700), s.onSurface, content, Qt::AlignHCenter));
    column->addWidget(wrappedLabel(QStringLiteral("This device can't read its encryption key, so it can't send. Fix it below."),
                                   theme.text.bodyLarge, muted, content, Qt::AlignHCenter));
    column->addWidget(wrappedLabel(QStringLiteral("What went wrong"), theme.text.labelLarge, s.onSurface, content));
    // Shows the reason given at construction; the reason for a later failed attempt goes into the
    // notification that run() shows.
    column->addWidget(wrappedLabel(problem_, theme.text.bodySmall, s.error, content));
    spinner_ = new BusySpinner(32, 3, s.primary, content);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    actions_ = actions(content);
    column->addWidget(actions_);
    lastResort_ = lastResort(content);
    column->addWidget(lastResort_);
    // Index 0 puts the column ahead of whatever the body layout already holds.
    bodyLayout()->insertWidget(0, content);
    // With both flags still false, this first call hides the spinner and the last-resort box and
    // leaves the two buttons.
    showState();
}

// The pressed button only hides while its work runs: it is still telling of its press.
void NoKeyPage::showState() {
    // While busy only the spinner shows. Idle before a failure shows the buttons alone; idle after
    // one shows the buttons and the last-resort box together, so both attempts stay open to the
    // member.
    spinner_->setVisible(busy_);
    actions_->setVisible(!busy_);
    lastResort_->setVisible(!busy_ && failedOnce_);
}

// Each button gives run() a function rather than a started task, so a press that comes while busy_
// is set calls nothing on keys_.
QWidget* NoKeyPage::actions(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const QColor muted = theme.mutedText();
    auto* box = new QWidget(parent);
    QVBoxLayout* column = flushColumn(box, theme.metrics.spacing.s);
    auto* retry = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Try again"), {}, box);
    connect(retry, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("Try again"), [this] { return run([this] { return keys_.retryKey(); }, QStringLiteral("Try again")); });
    });
    column->addWidget(retry);
    column->addWidget(wrappedLabel(QStringLiteral("Reads the key kept here once more."), theme.text.bodySmall, muted, box));
    auto* fresh = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Start over with a new key"), {}, box);
    connect(fresh, &QPushButton::clicked, this, [this] {
        // The label is shorter than the button's text because run() builds sentences from it, such
        // as "Start over did not get a key: ...".
        startOwnedTask(this, QStringLiteral("Start over"),
                       [this] { return run([this] { return keys_.startWithNewKey(); }, QStringLiteral("Start over")); });
    });
    column->addWidget(fresh);
    column->addWidget(wrappedLabel(
        QStringLiteral("Throws away the key kept here and makes a new one for this device. Your other devices will then "
                       "be asked to approve it, or your key backup restores it, as for a new device. Nothing already "
                       "sent is lost."),
        theme.text.bodySmall, muted, box));
    return box;
}

// Built with the page but kept hidden by showState() until an attempt has failed, so showing it
// later needs no change to the layout.
QWidget* NoKeyPage::lastResort(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    // A colour scheme may lack the error container pair; text and background then fall back to
    // onSurface and surface, which belong together.
    const QColor ink = s.onErrorContainer.value_or(s.onSurface);
    auto* box = new QFrame(parent);
    box->setObjectName("lastResort");
    // The #lastResort selector ties the border and background to this frame; without it the labels
    // inside would inherit them too. The first arg() call fills %1 and %2 at once, the second
    // fills %3, so a spacing of 16 gives a radius of 16px.
    box->setStyleSheet(QStringLiteral("#lastResort { background: %1; border: 1px solid %2; border-radius: %3px; }")
                           .arg(s.errorContainer.value_or(s.surface).name(), s.error.name())
                           .arg(theme.metrics.spacing.m));
    auto* row = new QHBoxLayout(box);
    const int pad = theme.metrics.spacing.m;
    row->setContentsMargins(pad, pad, pad, pad);
    row->addWidget(new VeltoIcon(QStringLiteral("error"), 24, s.error, box), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(wrappedLabel(QStringLiteral("Neither worked. The only way out now is to clear what this device "
                                                 "keeps for Velto One."),
                                  theme.text.bodyMedium.withWeight(700), ink, box));
    QLabel* way = wrappedLabel(QStringLiteral("Log out, close the app, and log in again; if that does not help, remove "
                                              "the app's data folder and start it afresh. Nothing already sent is lost: "
                                              "your messages are on the server and on your other devices."),
                               theme.text.bodyMedium, ink, box);
    // The steps are carried out outside this page, some of them with the app closed, so the text
    // can be selected and copied, by keyboard as well.
    way->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    texts->addWidget(way);
    row->addLayout(texts, 1);
    return box;
}

// Takes the action by value, which keeps the function and its captures in the coroutine frame
// while the work is awaited.
QCoro::Task<> NoKeyPage::run(std::function<QCoro::Task<>()> action, QString label) {
    // Must come before action() is called: that call is what creates the work on keys_.
    if (busy_) co_return;
    busy_ = true;
    showState();
    try {
        auto acting = guarded(this, action());
        co_await acting;
    } catch (const std::exception& error) {
        debugLine(label + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    busy_ = false;
    // The outcome is read from the keys, not from the exception. An action that returns normally
    // but leaves a key problem counts as failed, and one that threw but left no problem is
    // reported as a success.
    const std::optional<QString> problem = keys_.keyProblem();
    // Set here and not cleared again, so the last-resort box comes back after later attempts too.
    // It has to be set before showState(), which reads it.
    if (problem) failedOnce_ = true;
    showState();
    NotificationBar::show(this, problem ? label + QStringLiteral(" did not get a key: ") + *problem
                                        : QStringLiteral("This device has its key now."));
}

}  // namespace velto
