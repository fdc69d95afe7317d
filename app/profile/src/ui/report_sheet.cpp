/*
 * Builds the report sheet and carries a report from its opening to the banner at the end.
 * reportMember is the way in: it waits on askMemberReport, which shows a ReportSheet and gets its
 * answer back as a QVariant map. toVariant and fromVariant are the two ends of that trip, so their
 * keys have to match. The report is posted first, and the member is blocked only after the post
 * has succeeded.
 */
#include "profile/src/ui/report_sheet.h"

#include "account/src/services/blocked_members.h"
#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/debug_line.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

// The order matters: counter_ has to exist before keepDetailsShort runs. With blocked set,
// blockRow is skipped and block_ stays null, which answer() allows for.
ReportSheet::ReportSheet(QString name, QString what, bool blocked, QWidget* parent)
    : QWidget(parent), blocked_(blocked) {
    setObjectName("reportSheet");
    const Theme& theme = Theme::of(parent);
    const QColor muted = theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.spacing.xl, theme.metrics.spacing.s, theme.metrics.spacing.xl,
                               theme.metrics.spacing.xl);
    column->setSpacing(theme.metrics.spacing.m);

    auto* title = new QLabel(QStringLiteral("Report ") + what, this);
    title->setWordWrap(true);
    theme.text.titleLarge.withColour(theme.scheme.onSurface).applyTo(title);
    column->addWidget(title);
    auto* told = new QLabel(QStringLiteral("Velto Rorid looks at every report. ") + name +
                                QStringLiteral(" is not told that you reported them, or who did."),
                            this);
    told->setWordWrap(true);
    theme.text.bodySmall.withColour(muted).applyTo(told);
    column->addWidget(told);

    column->addLayout(reasonRows());
    details_ = new QPlainTextEdit(this);
    details_->setPlaceholderText(QStringLiteral("What happened? (optional)"));
    details_->setAccessibleName(QStringLiteral("What happened? (optional)"));
    details_->setTabChangesFocus(true);
    details_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; }")
                                .arg(theme.components.fieldFill.name(QColor::HexArgb), theme.scheme.onSurface.name(),
                                     theme.scheme.outline.name()));
    // The box grows between two and five lines of text: a line spacing of 20 gives heights from 56
    // to 116.
    const int line = details_->fontMetrics().lineSpacing();
    details_->setMinimumHeight(line * 2 + 16);
    details_->setMaximumHeight(line * 5 + 16);
    column->addWidget(details_);
    counter_ = new QLabel(this);
    counter_->setAlignment(Qt::AlignRight);
    theme.text.bodySmall.withColour(muted).applyTo(counter_);
    column->addWidget(counter_);
    connect(details_, &QPlainTextEdit::textChanged, this, &ReportSheet::keepDetailsShort);
    // Called once by hand, because no textChanged comes before the first edit and the counter
    // should start at 0/1000.
    keepDetailsShort();

    if (!blocked_) column->addLayout(blockRow(name));

    // The error colours stand in for the primary ones only while the send button is built. The
    // tint is a copy, and the sheet's own theme is put back straight after, so it does not reach
    // the other controls.
    Theme tinted = theme;
    tinted.scheme.primary = theme.scheme.error;
    tinted.scheme.onPrimary = theme.scheme.onError;
    Theme::provide(this, tinted);
    send_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Send report"), QStringLiteral("flag"), this);
    Theme::provide(this, theme);
    send_->setEnabled(false);
    connect(send_, &QPushButton::clicked, this, [this] {
        // Without a reason there is no answer and the sheet stays open. The map given to close is
        // what askMemberReport receives.
        if (const auto chosen = answer()) Navigator::close(this, toVariant(*chosen));
    });
    column->addWidget(send_);
}

// The layout is made without a parent; the constructor's addLayout takes it over. The button group
// is exclusive by default, so at most one reason is checked.
QVBoxLayout* ReportSheet::reasonRows() {
    const Theme& theme = Theme::of(this);
    const QColor muted = theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface);
    auto* rows = new QVBoxLayout;
    reasons_ = new QButtonGroup(this);
    for (const ReportReason& reason : memberReport::reasons()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(theme.metrics.spacing.s);
        row->addWidget(new VeltoIcon(reason.icon, 20, muted, this));
        auto* choice = new QRadioButton(reason.label, this);
        // The key travels on the button itself, and answer() reads it back under the same property
        // name. The order and wording of the reasons can therefore change freely.
        choice->setProperty("reason", reason.key);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(choice);
        reasons_->addButton(choice);
        row->addWidget(choice, 1);
        rows->addLayout(row);
    }
    // buttonClicked comes from a click, not from setChecked: a reason checked in code leaves the
    // send button disabled until reasonChosen is called.
    connect(reasons_, &QButtonGroup::buttonClicked, this, &ReportSheet::reasonChosen);
    return rows;
}

QHBoxLayout* ReportSheet::blockRow(const QString& name) {
    const Theme& theme = Theme::of(this);
    const QColor muted = theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface);
    auto* row = new QHBoxLayout;
    auto* words = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("Block ") + name + QStringLiteral(" too"), this);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(label);
    auto* subtitle = new QLabel(QStringLiteral("Their messages and calls to you are refused until you unblock them."), this);
    subtitle->setWordWrap(true);
    theme.text.bodySmall.withColour(muted).applyTo(subtitle);
    words->addWidget(label);
    words->addWidget(subtitle);
    row->addLayout(words, 1);
    block_ = new ToggleSwitch(true, this);
    block_->setAccessibleName(label->text());
    row->addWidget(block_, 0, Qt::AlignVCenter);
    return row;
}

void ReportSheet::reasonChosen() { send_->setEnabled(reasons_->checkedButton() != nullptr); }

// Cutting the text sets it again, which fires textChanged and runs this method a second time
// inside setPlainText. A paste that makes 1200 characters is cut to the first 1000; the inner run
// writes 1000/1000 and the outer one returns without touching the counter. The length counts
// UTF-16 units, so many emoji count as two.
void ReportSheet::keepDetailsShort() {
    const QString text = details_->toPlainText();
    if (text.size() > kMaxDetails) {
        details_->setPlainText(text.left(kMaxDetails));
        // setPlainText puts the cursor back at the start, so it is moved to the end for typing to
        // go on.
        details_->moveCursor(QTextCursor::End);
        return;
    }
    counter_->setText(QString::number(text.size()) + QStringLiteral("/") + QString::number(kMaxDetails));
}

std::optional<ReportAnswer> ReportSheet::answer() const {
    QAbstractButton* checked = reasons_->checkedButton();
    if (!checked) return std::nullopt;
    // For a member already blocked this is false, so reportMember makes no block call. The values
    // follow the field order of ReportAnswer.
    return ReportAnswer{!blocked_ && block_ && block_->isOn(), details_->toPlainText().trimmed(),
                        checked->property("reason").toString()};
}

QVariant ReportSheet::toVariant(const ReportAnswer& answer) {
    return QVariantMap{{"block", answer.block}, {"details", answer.details}, {"reason", answer.reason}};
}

std::optional<ReportAnswer> ReportSheet::fromVariant(const QVariant& value) {
    const QVariantMap map = value.toMap();
    // A value that is no map converts to an empty one, so it also ends as no answer. Only the
    // presence of the key is tested, not whether the reason is empty.
    if (!map.contains("reason")) return std::nullopt;
    return ReportAnswer{map.value("block").toBool(), map.value("details").toString(), map.value("reason").toString()};
}

// The strings are taken by value, so the coroutine keeps its own copies while the sheet is open.
QCoro::Task<std::optional<ReportAnswer>> askMemberReport(const QWidget* context, bool blocked, QString name,
                                                         QString what) {
    // Named first: a temporary inside a co_await expression may be destroyed twice.
    SheetBuilder builder = [name, what, blocked](QWidget* parent) { return new ReportSheet(name, what, blocked, parent); };
    VeltoSheetOptions options;
    options.dragHandle = true;
    const std::optional<QVariant> closed = co_await veltoSheet(context, std::move(builder), options);
    if (!closed) co_return std::nullopt;
    co_return ReportSheet::fromVariant(*closed);
}

// ReportServices holds references, so the client and the block list must outlive this whole
// coroutine, not just the call.
QCoro::Task<std::optional<bool>> reportMember(QWidget* context, QString name, qint64 userId, ReportServices services,
                                              bool blocked, ReportTarget target) {
    // The context may be deleted during a wait. The pointer then turns null and the banners are
    // left out, but the report and the block still go on.
    QPointer<QWidget> watched(context);
    const QString what = memberReport::what(name, target);
    const std::optional<ReportAnswer> answer = co_await askMemberReport(context, blocked, name, what);
    if (!answer) co_return std::nullopt;
    try {
        ApiClient::PostOptions options;
        options.token = services.token;
        options.once = true;
        const Json body = memberReport::body(userId, *answer, target);
        co_await services.api.post(memberReport::kPath, body, options);
    } catch (const ApiException& failure) {
        if (watched) NotificationBar::show(watched, QStringLiteral("Not reported: ") + friendlyError(failure));
        // A failed report ends here, before the block: the member is not blocked either, and the
        // caller gets none, as for a dismissed sheet.
        co_return std::nullopt;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("report: ") + QString::fromUtf8(failure.what()));
        if (watched) NotificationBar::show(watched, QStringLiteral("Not reported: could not reach the service."));
        co_return std::nullopt;
    }
    if (answer->block) {
        try {
            co_await services.blocks.block(userId);
        } catch (const std::exception& failure) {
            // The report went; only the block failed, and it is not sent again.
            if (watched)
                NotificationBar::show(watched, QStringLiteral("Reported, but not blocked: ") + friendlyError(failure));
            // False rather than none, since the report itself did arrive.
            co_return false;
        }
    }
    if (watched)
        NotificationBar::show(watched, answer->block ? QStringLiteral("Reported and blocked. Thank you for telling us.")
                                                     : QStringLiteral("Reported. Thank you for telling us."));
    co_return answer->block;
}

}  // namespace velto
