/*
 * Shows one report with the people and content it concerns, and carries out the staff's decisions
 * on it. redraw() builds the whole content anew from report_ and busy_. A button runs its action
 * through startAction(); the action asks for a note, a reason or a confirmation, and stops there
 * if the question is cancelled. Otherwise it hands the service call to act(), which swaps the
 * buttons for a busy dot, sets the changed_ flag on success, reads the report again and redraws.
 * The list page reads that flag to decide whether to load again.
 */
#include "moderation/src/ui/moderation_report_page.h"

#include "api_client/src/api_exception.h"
#include "members/src/ui/member_picture.h"
#include "moderation/src/moderation_service.h"
#include "moderation/src/moderation_words.h"
#include "moderation/src/ui/moderation_controls.h"
#include "moderation/src/ui/report_picture.h"
#include "moderation/src/ui/suspend_sheet.h"
#include "profile/src/ui/member_profile_page.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

using namespace moderationWords;

// Makes a wrapping label. The text format stays at QLabel's default, which detects rich text by
// itself, so callers that need the text shown literally set the format afterwards.
QLabel* words(const QString& text, const TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.withColour(colour).applyTo(label);
    return label;
}

QWidget* card(QWidget* child, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    return new VeltoCard(child, theme.metrics.padding.card, QMargins(), parent);
}

// Gives back two things: the new widget as the result and its layout through the reference, so
// callers pass in a null pointer and add their lines to it.
QWidget* column(QWidget* parent, QVBoxLayout*& layout) {
    auto* body = new QWidget(parent);
    layout = flushColumn(body, Theme::of(parent).metrics.spacing.xs);
    return body;
}

}  // namespace

ModerationReportPage::ModerationReportPage(ModerationService& moderation, ModerationReport report,
                                           std::shared_ptr<bool> changed, QWidget* parent)
    : QWidget(parent), moderation_(moderation), report_(std::move(report)), changed_(std::move(changed)) {
    setObjectName("moderationReportPage");
    // The caller may pass no flag. A private one takes its place, so act() can write through
    // changed_ without checking.
    if (!changed_) changed_ = std::make_shared<bool>(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString title = QStringLiteral("Report #") + QString::number(report_.id);
    frame_ = new PageFrame(title, this);
    frame_->setTitleBar(new VeltoAppBar({.title = title}, frame_));
    frame_->setReadableWidth(true);
    layout->addWidget(frame_);
    redraw();
}

void ModerationReportPage::redraw() {
    // Redraws start from the page's own buttons, so the old content goes once their signal is handled.
    if (content_) {
        // deleteLater() leaves the old content in the layout until the event loop runs again.
        // Hidden, it takes up no room beside the new content until then.
        content_->hide();
        content_->deleteLater();
    }
    QVBoxLayout* list = nullptr;
    content_ = column(frame_->body(), list);
    list->setSpacing(Theme::of(this).metrics.spacing.s);
    list->addWidget(summaryCard(content_));
    // The flag asks for the account state and any suspension, which are wanted for the reported
    // member but not for the reporter.
    list->addWidget(personCard(QStringLiteral("Reported"), report_.reported, true, content_));
    list->addWidget(personCard(QStringLiteral("Reported by"), report_.reporter, false, content_));
    if (!report_.details.isEmpty()) list->addWidget(textCard(QStringLiteral("What the reporter wrote"), report_.details, content_));
    if (!report_.content.isEmpty()) list->addWidget(textCard(QStringLiteral("The words when reported"), report_.content, content_));
    if (report_.removable()) list->addWidget(nowCard(content_));
    // With the dot in place of the buttons, no second action can be started from this page while
    // one is running.
    if (busy_) {
        const Theme& theme = Theme::of(this);
        QWidget* dot = veltoBusyDot(theme.metrics.spacing.xl, theme.scheme.primary, content_);
        dot->setAccessibleName(QStringLiteral("Working"));
        list->addWidget(dot, 0, Qt::AlignHCenter);
    } else {
        list->addWidget(actions(content_));
    }
    // Position 0 puts the new content ahead of the old one, which is still in the layout.
    frame_->bodyLayout()->insertWidget(0, content_);
    // A child added to a parent that is already on screen stays hidden until it is shown
    // explicitly.
    content_->show();
}

QWidget* ModerationReportPage::summaryCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* lines = nullptr;
    QWidget* body = column(parent, lines);
    const QDateTime now = QDateTime::currentDateTime();
    lines->addWidget(words(kindAndReason(report_), theme.text.titleMedium, theme.scheme.onSurface, body));
    lines->addWidget(words(summaryLine(report_, now), theme.text.bodySmall, theme.mutedText(), body));
    // The note belongs to a closed report, so an open one shows none even if the field is filled.
    if (!report_.open() && !report_.handledNote.isEmpty())
        lines->addWidget(words(QStringLiteral("Note: ") + report_.handledNote, theme.text.bodySmall, theme.mutedText(), body));
    return card(body, parent);
}

// The whole card is one button that opens the member's profile. CardButton takes its height from
// the row inside, so long names and lines can wrap.
QWidget* ModerationReportPage::personCard(const QString& label, const ModerationPerson& person, bool showState,
                                          QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const StyleMetrics& m = theme.metrics;
    auto* button = new CardButton(parent);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(m.padding.card);
    row->setSpacing(m.spacing.m);
    row->addWidget(new MemberPicture({.userId = person.userId, .name = person.name(), .radius = 20, .withStatus = true}, button),
                   0, Qt::AlignTop);
    QVBoxLayout* lines = nullptr;
    QWidget* texts = column(button, lines);
    auto* title = new QLabel(button);
    title->setTextFormat(Qt::RichText);
    title->setWordWrap(true);
    // The title is rich text for the sake of the two weights, so label and name are escaped: a
    // name typed with angle brackets shows them as characters. Both go in with one arg() call,
    // which leaves a "%2" inside a name alone.
    title->setText(QStringLiteral("<span style=\"font-weight:500\">%1: </span><b>%2</b>")
                       .arg(label.toHtmlEscaped(), person.name().toHtmlEscaped()));
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(title);
    lines->addWidget(title);
    const QString line = personLine(person, showState);
    lines->addWidget(words(line, theme.text.bodySmall, theme.mutedText(), button));
    const QString suspension = showState ? suspendedLine(person, QDateTime::currentDateTime()) : QString();
    if (!suspension.isEmpty()) lines->addWidget(words(suspension, theme.text.bodySmall, theme.scheme.error, button));
    row->addWidget(texts, 1);
    // Lets clicks on the picture and the texts fall through to the button. It has to run after the
    // children are made, as it reaches just those that exist by now.
    for (auto* inside : button->findChildren<QWidget*>()) inside->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button has no text of its own, so a screen reader gets the words of the card from here.
    button->setAccessibleName(label + QStringLiteral(": ") + person.name());
    button->setAccessibleDescription(suspension.isEmpty() ? line : line + QLatin1Char('\n') + suspension);
    // The handler keeps a copy of the person, because report_ may be replaced while the card is
    // still there.
    connect(button, &QPushButton::clicked, this, [this, person] {
        startOwnedTask(this, QStringLiteral("moderation"), [this, person]() -> QCoro::Task<> {
            auto opening = guarded(this, MemberProfilePage::open(this, person.userId, person.name(), false, person.pin));
            co_await opening;
        });
    });
    // No padding here: the row inside the button already has the card's margins, so the clickable
    // area reaches the card's edge.
    return new VeltoCard(button, QMargins(), QMargins(), parent);
}

QWidget* ModerationReportPage::textCard(const QString& label, const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* lines = nullptr;
    QWidget* body = column(parent, lines);
    lines->addWidget(words(label, theme.text.labelLarge, theme.mutedText(), body));
    QLabel* shown = words(text, theme.text.bodyMedium, theme.scheme.onSurface, body);
    // Shows the text as it was typed, line breaks and anything that looks like tags included.
    shown->setTextFormat(Qt::PlainText);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags: setting those for selectable text changes the label's
    // focus policy to click only, and Tab would then skip it.
    shown->setFocusPolicy(Qt::StrongFocus);
    shown->setAccessibleDescription(label);
    lines->addWidget(shown);
    return card(body, parent);
}

// Shows the reported content as the service describes it now, unlike the card with the words when
// reported. Title, text and media each appear only if there are any.
QWidget* ModerationReportPage::nowCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* lines = nullptr;
    QWidget* body = column(parent, lines);
    lines->setSpacing(theme.metrics.spacing.s);
    lines->addWidget(words(nowLine(report_), theme.text.labelLarge, theme.scheme.onSurface, body));
    // value_or() treats a missing title like an empty one, so the line below reads the optional
    // only when it holds a value. The text is handled the same way.
    if (!report_.title.value_or(QString()).isEmpty())
        lines->addWidget(words(*report_.title, theme.text.bodyLarge.withWeight(700), theme.scheme.onSurface, body));
    if (!report_.text.value_or(QString()).isEmpty()) {
        QLabel* text = words(*report_.text, theme.text.bodyMedium, theme.scheme.onSurface, body);
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setFocusPolicy(Qt::StrongFocus);
        lines->addWidget(text);
    }
    // The card's width inside a page column of the readable width.
    const int width = theme.metrics.readableWidth - theme.metrics.padding.card.left() - theme.metrics.padding.card.right();
    // Pictures and videos keep their order in the report. Whatever is not a picture is taken as a
    // video and shown as an icon with words made from its size in bytes; it is not played here.
    for (const ModerationMedia& item : report_.items) {
        if (item.isPicture()) {
            lines->addWidget(new ReportPicture(moderation_, item.url, width, body));
            continue;
        }
        auto* video = new QWidget(body);
        QHBoxLayout* row = flushRow(video, theme.metrics.spacing.s);
        row->addWidget(new VeltoIcon(QStringLiteral("movie"), 24, theme.mutedText(), video));
        row->addWidget(words(videoWords(item.bytes), theme.text.bodyMedium, theme.scheme.onSurface, video), 1);
        lines->addWidget(video);
    }
    return card(body, parent);
}

// Offers what the report's state allows. An open report on existing, removable content of a
// suspended member gets "Take down", "Lift suspension", "Mark handled" and "Dismiss". Once it is
// closed and the content taken down, "Lift suspension" alone remains.
QWidget* ModerationReportPage::actions(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* box = new QWidget(parent);
    auto* rows = new FlowLayout(box, theme.metrics.spacing.s, theme.metrics.spacing.s);
    rows->setContentsMargins(0, 0, 0, 0);
    // Takes the action as a member function pointer, so each button differs in data alone. The
    // click handler copies the pointer, as it outlives this call.
    const auto add = [this, box, rows](ActionLook look, const QString& label, const QString& icon,
                                       QCoro::Task<> (ModerationReportPage::*action)()) {
        auto* button = new ActionButton(look, label, icon, box);
        connect(button, &QPushButton::clicked, this, [this, action] { startAction(action); });
        rows->addWidget(button);
    };
    if (report_.removable() && report_.exists && !report_.takenDown)
        add(ActionLook::danger, QStringLiteral("Take down"), QStringLiteral("delete_forever"), &ModerationReportPage::takeDown);
    if (report_.reported.suspended)
        add(ActionLook::tonal, QStringLiteral("Lift suspension"), QStringLiteral("lock_open"), &ModerationReportPage::liftSuspension);
    else
        add(ActionLook::tonal, QStringLiteral("Suspend"), QStringLiteral("block"), &ModerationReportPage::suspend);
    if (report_.open()) {
        add(ActionLook::outlined, QStringLiteral("Mark handled"), QStringLiteral("check"), &ModerationReportPage::markHandled);
        add(ActionLook::outlined, QStringLiteral("Dismiss"), QStringLiteral("close"), &ModerationReportPage::dismiss);
    }
    return box;
}

// Starts the coroutine as an owned task of the page, since a click handler cannot await it.
void ModerationReportPage::startAction(QCoro::Task<> (ModerationReportPage::*action)()) {
    startOwnedTask(this, QStringLiteral("moderation"), [this, action] { return (this->*action)(); });
}

// Runs one service call with everything around it: busy state, message, reload and errors. The
// operation is taken by value so that it lives in this coroutine's frame; a coroutine lambda such
// as the one in close() still reads its captures after it has been suspended.
QCoro::Task<> ModerationReportPage::act(std::function<QCoro::Task<>()> operation, QString doneText) {
    busy_ = true;
    redraw();
    auto running = attempt([&] { return guarded(this, operation()); });
    Attempt<> done = co_await running;
    // The flag is set before the reload, so the list learns of the change even when reading the
    // report again fails. The result of the reload then replaces done, and a failure there is
    // handled below.
    if (done) {
        *changed_ = true;
        NotificationBar::show(this, doneText);
        auto reading = attempt(guarded(this, reload()));
        done = co_await reading;
    }
    // reload() swallows the service's refusals itself, so "Not done" appears only when the
    // operation was refused and never after it succeeded.
    const std::optional<ApiException> refusal = done.failureAs<ApiException>();
    if (refusal) NotificationBar::show(this, QStringLiteral("Not done: ") + refusal->message);
    busy_ = false;
    redraw();
    // Other failures go on to the caller, but after the redraw, so the buttons are back by then.
    if (!done && !refusal) std::rethrow_exception(done.failure());
}

// Reads this one report through the paged list. For report 41 it asks for one entry with 42 as the
// bound, among reports of any status, because the action may just have closed it.
QCoro::Task<> ModerationReportPage::reload() {
    try {
        auto reading = guarded(this, moderation_.reports(QStringLiteral("all"), report_.id + 1, 1));
        const ModerationReports fresh = co_await reading;
        // The id is checked because the list may answer with a different report or with none. In
        // both cases the shown one is kept.
        if (!fresh.reports.isEmpty() && fresh.reports.first().id == report_.id) report_ = fresh.reports.first();
    } catch (const ApiException&) {
        // The shown report stays as it is.
    }
}

// Shared by markHandled() and dismiss(), which differ in their words and in the outcome sent to
// the service. Texts are taken by value because they are used again after the dialog has been
// awaited.
QCoro::Task<> ModerationReportPage::close(QString title, QString explain, QString okLabel, QString outcome,
                                          QString doneText) {
    auto asking = guarded(this, askText(this, title,
                                        {.label = QStringLiteral("Note"),
                                         .explain = explain,
                                         .okLabel = okLabel,
                                         .kind = VeltoTextKind::message,
                                         .maxLength = 1000,
                                         .multiline = true,
                                         .allowEmpty = true}));
    const std::optional<QString> note = co_await asking;
    // No value means the dialog was cancelled. An empty note is a valid answer, since allowEmpty
    // is set, and closes the report without a remark.
    if (!note) co_return;
    const qint64 id = report_.id;
    auto acting = act(
        [this, id, note = *note, outcome]() -> QCoro::Task<> {
            auto closing = guarded(this, moderation_.close(id, note, outcome));
            ModerationReport closed = co_await closing;
            // The service's answer is kept at once, so the page shows the report as closed even if
            // the reload in act() is refused.
            report_ = closed;
        },
        doneText);
    co_await acting;
}

// The words "handled" here and "dismissed" in dismiss() are the outcomes passed to the service,
// not display texts; changing them changes the request.
QCoro::Task<> ModerationReportPage::markHandled() {
    auto closing = close(QStringLiteral("Mark handled"), QStringLiteral("Closed as dealt with. A note for the record (optional)."),
                         QStringLiteral("Mark handled"), QStringLiteral("handled"), QStringLiteral("Marked handled."));
    co_await closing;
}

QCoro::Task<> ModerationReportPage::dismiss() {
    auto closing = close(QStringLiteral("Dismiss this report"),
                         QStringLiteral("Closed with nothing done. A note for the record (optional)."), QStringLiteral("Dismiss"),
                         QStringLiteral("dismissed"), QStringLiteral("Dismissed."));
    co_await closing;
}

QCoro::Task<> ModerationReportPage::liftSuspension() {
    // A copy, so the member named in the question is the one acted on, whatever happens to report_
    // while the dialog is open.
    const ModerationPerson person = report_.reported;
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Lift ") + person.name() + QStringLiteral("'s suspension?"),
                                             {.words = QStringLiteral("They can sign in and post again at once."),
                                              .icon = QStringLiteral("lock_open"),
                                              .confirmLabel = QStringLiteral("Lift it")}));
    const bool sure = co_await asking;
    if (!sure) co_return;
    ModerationService& moderation = moderation_;
    // Captures the service and the id, not the page. The lambda is no coroutine itself: it just
    // returns the service's task, which act() awaits.
    auto acting = act([&moderation, userId = person.userId] { return moderation.unsuspend(userId); },
                      QStringLiteral("The suspension is lifted."));
    co_await acting;
}

QCoro::Task<> ModerationReportPage::suspend() {
    const ModerationPerson person = report_.reported;
    auto asking = guarded(this, SuspendSheet::ask(this, person.name()));
    const std::optional<SuspendAnswer> answer = co_await asking;
    // The sheet was cancelled, so nothing is sent and the page is not redrawn.
    if (!answer) co_return;
    // A suspension made from a closed report stands on its own.
    const std::optional<qint64> reportId = report_.open() ? std::optional<qint64>(report_.id) : std::nullopt;
    ModerationService& moderation = moderation_;
    auto acting = act([&moderation, userId = person.userId, answer = *answer,
                       reportId] { return moderation.suspend(userId, answer.hours, answer.reason, reportId); },
                      person.name() + QStringLiteral(" is suspended."));
    co_await acting;
}

// The reason is meant for the member, unlike the note in close(), so the dialog does not set
// allowEmpty.
QCoro::Task<> ModerationReportPage::takeDown() {
    const QString name = report_.reported.name();
    auto asking = guarded(
        this, askText(this, QStringLiteral("Take down this ") + kindWord(report_.kind).toLower() + QLatin1Char('?'),
                      {.label = QStringLiteral("Why (they are told)"),
                       .explain = QStringLiteral("It is removed for everyone and kept in the moderation record. ") + name +
                                  QStringLiteral(" is told it went, and why."),
                       .okLabel = QStringLiteral("Take down"),
                       .kind = VeltoTextKind::message,
                       .maxLength = 1000,
                       .multiline = true,
                       .icon = QStringLiteral("delete_forever")}));
    const std::optional<QString> reason = co_await asking;
    if (!reason) co_return;
    ModerationService& moderation = moderation_;
    // Subject and id are copied into the lambda before act() starts. The reason loses the blanks
    // around it: "  spam " is sent as "spam".
    auto acting = act([&moderation, subject = report_.subject, reason = reason->trimmed(),
                       id = report_.id] { return moderation.takeDown(subject, reason, id); },
                      QStringLiteral("Taken down."));
    co_await acting;
}

}  // namespace velto
