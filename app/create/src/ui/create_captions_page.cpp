/*
 * Shows the project's timed captions as a list and lets the user add, reword, retime, delete or
 * hide them. Every edit writes straight into the caller's project and then goes through one step
 * that sorts the captions, rebuilds the rows and tells the studio. Rows know their caption only by
 * its index, which is why they are rebuilt after each change and why the code that waits for a
 * dialog checks the index again afterwards. The project is held by reference, so it has to outlive
 * the page.
 */
#include "create/src/ui/create_captions_page.h"

#include "create/src/create_helpers.h"
#include "create/src/ui/create_sheet_parts.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// These three are in seconds, the two below in pixels.
constexpr double captionLength = 3;
constexpr double shortestCaption = 0.5;
// A caption's end may lie this far beyond the post's total, both when it is added and when its
// times are edited.
constexpr double pastTheEnd = 0.01;
constexpr int emptyPadding = 24;
constexpr int roomBelow = 88;

// Keeps the fraction: 1,500,000 microseconds become 1.5.
double seconds(std::chrono::microseconds time) { return double(time.count()) / 1e6; }

class CaptionsPage : public PageFrame {
public:
    // The row list, the switch and the empty notice have to exist before the closing `redraw()`,
    // which uses all three.
    CaptionsPage(CreateProject& project, QString folder, std::function<void()> onChanged, double at)
        : PageFrame(QStringLiteral("Captions")), project_(project), folder_(std::move(folder)), onChanged_(std::move(onChanged)),
          at_(at) {
        const Theme& theme = Theme::of(this);
        auto* switchRow = new QWidget(body());
        auto* switchLayout = new QHBoxLayout(switchRow);
        switchLayout->setContentsMargins(0, 0, 0, 0);
        auto* words = new QVBoxLayout;
        auto* name = new QLabel(QStringLiteral("Show captions"), switchRow);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(name);
        auto* drawn = new QLabel(QStringLiteral("Drawn on the pictures here."), switchRow);
        theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(drawn);
        words->addWidget(name);
        words->addWidget(drawn);
        switchLayout->addLayout(words, 1);
        shown_ = new ToggleSwitch(project_.captionsOn, switchRow);
        shown_->setAccessibleName(QStringLiteral("Show captions"));
        connect(shown_, &ToggleSwitch::toggled, this, [this](bool on) {
            project_.captionsOn = on;
            changed();
        });
        switchLayout->addWidget(shown_);
        bodyLayout()->addWidget(switchRow);

        auto* divider = new QFrame(body());
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        bodyLayout()->addWidget(divider);

        empty_ = new QLabel(QStringLiteral("No captions yet."), body());
        empty_->setAlignment(Qt::AlignCenter);
        empty_->setContentsMargins(emptyPadding, emptyPadding, emptyPadding, emptyPadding);
        theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(empty_);
        bodyLayout()->addWidget(empty_);
        rows_ = new QWidget(body());
        rowList_ = new QVBoxLayout(rows_);
        rowList_->setContentsMargins(0, 0, 0, 0);
        bodyLayout()->addWidget(rows_);
        auto* below = new QWidget(body());
        below->setFixedHeight(roomBelow);
        bodyLayout()->addWidget(below);
        bodyLayout()->addStretch();

        auto* add = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Caption"), QStringLiteral("add"), this);
        // The button's variable is also called `add`, so the method has to be reached through
        // `this`; the Times button below needs the same.
        connect(add, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("create"), [this] { return this->add(); }); });
        addAction(add);
        redraw();
    }

private:
    // Throws away all rows and makes new ones from the project, so no row is left holding an index
    // from before a sort or a deletion.
    void redraw() {
        while (QLayoutItem* item = rowList_->takeAt(0)) {
            if (QWidget* row = item->widget()) {
                // This can run inside a click on a button of the very row being removed, so the
                // row is hidden at once but deleted only when control is back in the event loop.
                row->hide();
                row->deleteLater();
            }
            // `takeAt` hands the layout item over to the caller; deleting it does not delete the
            // widget it held.
            delete item;
        }
        empty_->setVisible(project_.captions.empty());
        shown_->setOn(project_.captionsOn);
        for (size_t i = 0; i < project_.captions.size(); ++i) {
            const TimedWords& caption = project_.captions[i];
            auto* buttons = new QWidget;
            auto* pair = new QHBoxLayout(buttons);
            pair->setContentsMargins(0, 0, 0, 0);
            const QColor muted = Theme::of(buttons).mutedText();
            QToolButton* times = createIconButton(QStringLiteral("schedule"), QStringLiteral("Times"), muted, buttons);
            connect(times, &QToolButton::clicked, this,
                    [this, i] { startOwnedTask(this, QStringLiteral("create"), [this, i] { return this->times(i); }); });
            QToolButton* remove = createIconButton(QStringLiteral("delete"), QStringLiteral("Delete"), muted, buttons);
            connect(remove, &QToolButton::clicked, this, [this, i] {
                // The project can also change elsewhere, and erasing past the end would be
                // undefined.
                if (i >= project_.captions.size()) return;
                project_.captions.erase(project_.captions.begin() + qsizetype(i));
                changed();
            });
            pair->addWidget(times);
            pair->addWidget(remove);
            auto* row = new ListRow({.title = caption.text(),
                                             .subtitle = createTime(seconds(caption.start()), true) + QStringLiteral(" – ") +
                                                         createTime(seconds(caption.end()), true),
                                             .trailing = buttons,
                                             .onTap = [this, i] {
                                                 startOwnedTask(this, QStringLiteral("create"), [this, i] { return edit(i); });
                                             }},
                                    rows_);
            // Long words wrap inside the row rather than widening the page.
            row->titleLabel()->setWordWrap(true);
            row->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            rowList_->addWidget(row);
        }
    }

    // The last step of every edit. Sorting comes first because the rows take their indices from
    // the sorted list, and the callback comes last so that the studio sees the final order. The
    // sort is stable: captions with the same start keep their order, so one added at 4 s goes
    // after those already starting at 4 s.
    void changed() {
        std::stable_sort(project_.captions.begin(), project_.captions.end(),
                         [](const TimedWords& a, const TimedWords& b) { return a.start() < b.start(); });
        redraw();
        if (onChanged_) onChanged_();
    }

    // Cancelled or blank input leaves the list untouched. The total is read after the answer,
    // while the start comes from the play head the page was opened with, so several captions added
    // in one visit share the same start.
    QCoro::Task<> add() {
        auto asked = guarded(this, askText(this, QStringLiteral("New caption"), {.label = QStringLiteral("Words"), .multiline = true}));
        const std::optional<QString> words = co_await asked;
        if (!words || words->trimmed().isEmpty()) co_return;
        const auto [start, end] = newCaptionSpan(at_, project_.total());
        project_.captions.emplace_back(captionTime(start), captionTime(end), words->trimmed());
        changed();
    }

    QCoro::Task<> edit(size_t index) {
        if (index >= project_.captions.size()) co_return;
        auto asked = guarded(this, askText(this, QStringLiteral("Caption"),
                                           {.label = QStringLiteral("Words"), .initial = project_.captions[index].text(), .multiline = true}));
        const std::optional<QString> words = co_await asked;
        // The list may have become shorter while the dialog was open, so the index is tested a
        // second time before it is used.
        if (!words || index >= project_.captions.size()) co_return;
        // Words and times are replaced as one value, so the old times are carried over into the
        // new caption.
        const TimedWords old = project_.captions[index];
        project_.captions[index] = TimedWords(old.start(), old.end(), words->trimmed());
        changed();
    }

    // Asks for the start, then the end, and writes only when both are answered; cancelling the
    // second question also drops the new start. For a caption from 2 to 5 s in a post of 4 s,
    // answering 3 for the start offers 4.01 as the end, since 5 is clamped into 3 to 4.01.
    QCoro::Task<> times(size_t index) {
        if (index >= project_.captions.size()) co_return;
        const TimedWords old = project_.captions[index];
        const double total = project_.total();
        auto askedStart = guarded(this, askNumber(this, 0, QStringLiteral("Starts at"), QStringLiteral("seconds"),
                                                  {.decimals = true, .initial = seconds(old.start()), .max = total}));
        const std::optional<double> start = co_await askedStart;
        if (!start) co_return;
        const double latest = total + pastTheEnd;
        auto askedEnd = guarded(this, askNumber(this, *start, QStringLiteral("Ends at"), QStringLiteral("seconds"),
                                                {.decimals = true,
                                                 .initial = std::clamp(seconds(old.end()), *start, std::max(*start, latest)),
                                                 .max = latest}));
        const std::optional<double> end = co_await askedEnd;
        // Two dialogs may have been open for a while. Comparing with the remembered caption
        // catches a list that was sorted or edited meanwhile, where the index would now mean
        // another caption.
        if (!end || index >= project_.captions.size() || project_.captions[index] != old) co_return;
        project_.captions[index] = TimedWords(captionTime(*start), captionTime(*end), old.text());
        changed();
    }

    CreateProject& project_;
    QString folder_;  // the draft's media folder, kept as the studio gives it; nothing here reads it
    std::function<void()> onChanged_;
    // The play head in seconds when the page was opened; it stays fixed while the page is up.
    double at_;
    ToggleSwitch* shown_;
    QLabel* empty_;
    QWidget* rows_;
    QVBoxLayout* rowList_;
};

}  // namespace

// Rounds to the nearest millisecond, and the widening to microseconds is exact: 1.2346 s becomes
// 1235 ms, returned as 1,235,000 microseconds.
std::chrono::microseconds captionTime(double seconds) { return std::chrono::milliseconds(std::llround(seconds * 1000)); }

// In a post of 10 s, a play head at 4 gives 4 to 7, one at 9 gives 9 to 10.01, and one at 10 gives
// 10 to 10.5. Without clips the total is 0 and the span is 0 to 0.5.
std::pair<double, double> newCaptionSpan(double at, double total) {
    // The inner `max` keeps the clamp's upper bound from falling below 0, which `std::clamp` does
    // not allow.
    const double start = std::clamp(at, 0.0, std::max(0.0, total));
    // The end is bounded from above first; where that leaves less than half a second (the play
    // head at the very end, or no clips at all) the caption still gets its half second, and the
    // studio's tidying decides what stays of it.
    const double end = std::min(start + captionLength, total + pastTheEnd);
    return {start, end < start + shortestCaption ? start + shortestCaption : end};
}

QCoro::Task<> editCaptions(const QWidget* context, CreateProject& project, QString folder, std::function<void()> onChanged,
                           double at) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator around `context` no page opens and the task completes at once, with the
    // project unchanged.
    if (!navigator) co_return;
    auto pushing = navigator->push(PageRoute::of(
        [&project, folder, onChanged, at] { return new CaptionsPage(project, folder, onChanged, at); }, {QStringLiteral("captions"), {}}));
    co_await pushing;
}

}  // namespace velto
