/*
 * Builds the Info sheet and fills it once the service has answered. showLineInfo works out the pin
 * words up front, opens the sheet with a spinner, and starts a task that reads either group or
 * single-chat info and passes it to showGroupInfo or showInfo. Both of these remove the spinner
 * first and then add rows to the same layout. A failure is reported through the callback and the
 * sheet is closed.
 */
#include "chat_ui/src/line_menu/info_sheet.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

using namespace velto_when;

namespace {

// Seen is tested first, so a member with both times is shown by the later step only, and one with
// a read time but no delivery time still counts as seen.
QString memberState(const GroupMessageInfo::Member& member) {
    if (member.readAt) return QStringLiteral("Seen ") + chatDay(*member.readAt) + QStringLiteral(" ") + chatClock(*member.readAt);
    if (member.deliveredAt)
        return QStringLiteral("Delivered ") + chatDay(*member.deliveredAt) + QStringLiteral(" ") + chatClock(*member.deliveredAt);
    return QStringLiteral("Not delivered yet");
}

}  // namespace

LineInfoSheet::LineInfoSheet(std::optional<QString> pin, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.padding.page);
    column->setSpacing(theme.metrics.spacing.s);
    auto* title = new QLabel(QStringLiteral("Info"), this);
    theme.text.titleLarge.withColour(theme.scheme.onSurface).applyTo(title);
    column->addWidget(title);
    // The answer's rows get a layout of their own, placed before the pin row, so they appear above
    // it although they are added later.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(theme.metrics.spacing.s);
    column->addLayout(rows_);
    spinner_ = new BusySpinner(28, 3, theme.scheme.primary, this);
    spinner_->setAccessibleName(QStringLiteral("Loading"));
    rows_->addWidget(spinner_, 0, Qt::AlignHCenter);
    // The pin words are known without asking the service, so this row is there while the spinner
    // still turns.
    if (pin) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
        layout->addWidget(new VeltoIcon(QStringLiteral("push_pin"), 20, theme.scheme.primary, row));
        auto* words = new QLabel(*pin, row);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(words);
        layout->addWidget(words, 1);
        column->addWidget(row);
    }
    column->addStretch();
}

// Takes the spinner away; a second call does nothing. It is hidden at once because deleteLater
// frees it only when control is back in the event loop, and until then it would show beside the
// new rows.
void LineInfoSheet::done() {
    if (!spinner_) return;
    spinner_->hide();
    spinner_->deleteLater();
    spinner_ = nullptr;
}

void LineInfoSheet::addRow(const QString& title, const QString& value) {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(title, row);
    theme.text.bodyLarge.withWeight(600).withColour(theme.scheme.onSurface).applyTo(name);
    layout->addWidget(name);
    layout->addStretch();
    auto* when = new QLabel(value, row);
    theme.text.bodyLarge.withColour(theme.mutedText()).applyTo(when);
    layout->addWidget(when);
    rows_->addWidget(row);
}

// Sent, Delivered and Seen get a row whatever their times are, so the member can also tell what
// has not happened. Replied and Edited get one only when there is such a time.
void LineInfoSheet::showInfo(const MessageInfo& info) {
    done();
    addRow(QStringLiteral("Sent"), chatWhen(info.sentAt));
    addRow(QStringLiteral("Delivered"), chatWhen(info.deliveredAt));
    addRow(QStringLiteral("Seen"), chatWhen(info.readAt));
    if (info.repliedAt) addRow(QStringLiteral("Replied"), chatWhen(info.repliedAt));
    if (info.editedAt) addRow(QStringLiteral("Edited"), chatWhen(info.editedAt));
}

// Adds a row for each member in the order the service gave them. Rows are only ever added, so this
// is meant to run once per sheet, as is showInfo.
void LineInfoSheet::showGroupInfo(const GroupMessageInfo& info, const std::function<QString(qint64)>& nameOf) {
    done();
    addRow(QStringLiteral("Sent"), chatWhen(info.sentAt));
    const Theme& theme = Theme::of(this);
    for (const GroupMessageInfo::Member& member : info.members) {
        auto* row = new QWidget(this);
        QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.m);
        // Asked once and used for both the picture and the label, so the two agree.
        const QString name = nameOf(member.userId);
        MemberPictureOptions picture;
        picture.userId = member.userId;
        picture.name = name;
        picture.radius = 16;
        layout->addWidget(new MemberPicture(picture, row));
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        auto* title = new QLabel(name, row);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(title);
        words->addWidget(title);
        auto* state = new QLabel(memberState(member), row);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(state);
        words->addWidget(state);
        layout->addLayout(words, 1);
        rows_->addWidget(row);
    }
}

// A pinner id of 0 means it is not known who pinned the line, and gives plain "Pinned". The line's
// own pinned flag decides first, so an unpinned line has no words whatever the marks hold.
std::optional<QString> pinWords(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line) {
    if (!line.pinned) return std::nullopt;
    const qint64 by = chat.marks().pinnedBy(line.serverId);
    if (by == 0) return QStringLiteral("Pinned");
    if (by == chat.me()) return QStringLiteral("Pinned by you");
    // authorOf names the author of a line, so an otherwise empty line carrying only the pinner's
    // id is made to ask for the pinner's name.
    ChatLine pinner;
    pinner.fromUserId = by;
    return QStringLiteral("Pinned by ") + chat.authorOf(conversation, pinner);
}

QCoro::Task<> showLineInfo(QWidget* context, VeltoChat& chat, const Conversation& conversation, ChatLine line,
                           std::function<void(std::exception_ptr)> sayProblem) {
    // Worked out before the sheet opens, so the conversation reference is not carried into the
    // callbacks that run later.
    const std::optional<QString> pin = pinWords(chat, conversation, line);
    const bool group = conversation.groupId() >= 1;
    // The callbacks hold the engine by plain pointer, so it has to outlive the sheet.
    VeltoChat* engine = &chat;
    VeltoSheetOptions options;
    options.scrollable = true;
    const auto build = [pin, group, engine, line, sayProblem](QWidget* parent) -> QWidget* {
        auto* sheet = new LineInfoSheet(pin, parent);
        // The sheet is given as the task's owner, and what the task needs is captured by value, as
        // the build function may be gone while the task still waits.
        startOwnedTask(sheet, QStringLiteral("line info"), [sheet, group, engine, line, sayProblem]() -> QCoro::Task<> {
            try {
                if (group) {
                    auto reading = guarded(sheet, engine->groupInfo(line));
                    const GroupMessageInfo info = co_await reading;
                    sheet->showGroupInfo(info, [engine](qint64 userId) {
                        if (userId == engine->me()) return QStringLiteral("You");
                        // Without a labelOf hook the member's row has an empty name but still
                        // shows the delivery state.
                        return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
                    });
                } else {
                    auto reading = guarded(sheet, engine->info(line));
                    const MessageInfo info = co_await reading;
                    sheet->showInfo(info);
                }
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                // The problem is said before the sheet closes. An error thrown while the rows are
                // filled in ends up here as well, not just a failed request.
                if (sayProblem) sayProblem(error);
                if (sheet) Navigator::close(sheet);
            }
        });
        return sheet;
    };
    co_await veltoSheet(context, build, options);
}

}  // namespace velto
