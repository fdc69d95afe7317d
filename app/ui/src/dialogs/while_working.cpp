/*
 * Puts a dialog on a navigator while a job runs and takes it down afterwards. The content is
 * chosen when the dialog's builder runs: a spinner beside the text without a progress source,
 * otherwise a column that redraws itself on each change of the source. The handle that open
 * returns refers to its navigator and route weakly, and close needs both of them.
 */
#include "ui/src/dialogs/while_working.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/nav_history.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

constexpr int spinnerSize = 28;
constexpr double spinnerStroke = 3;
constexpr int barHeight = 8;

QWidget* spinnerRow(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.xl);
    layout->addWidget(new BusySpinner(spinnerSize, spinnerStroke, theme.scheme.primary, row));
    auto* label = new QLabel(text, row);
    label->setWordWrap(true);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(label);
    layout->addWidget(label, 1);
    return row;
}

// The line, the bar and the status, redrawn whenever the source changes.
QWidget* progressColumn(const QString& text, const QString& note, WorkProgressSource* source, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* column = new QWidget(parent);
    QVBoxLayout* layout = flushColumn(column);
    auto* line = new QLabel(column);
    line->setObjectName("workingLine");
    line->setWordWrap(true);
    theme.text.titleMedium.withColour(s.onSurface).applyTo(line);
    layout->addWidget(line);
    layout->addSpacing(theme.metrics.spacing.l);
    auto* bar = new LinearProgress(std::nullopt, column);
    bar->setBarHeight(barHeight);
    layout->addWidget(bar);
    layout->addSpacing(theme.metrics.spacing.s);
    auto* status = new QLabel(column);
    status->setObjectName("workingStatus");
    theme.text.bodySmall.withColour(s.onSurfaceVariant.value_or(s.onSurface)).applyTo(status);
    // An empty label would ask for less height, so one text line is reserved and the column does
    // not jump when the first percentage arrives.
    status->setMinimumHeight(status->fontMetrics().height());
    layout->addWidget(status);
    // While the source holds nothing, the line falls back to the opening text, the bar has no
    // value and the status is empty.
    auto show = [line, bar, status, text, note, source] {
        const std::optional<WorkProgress>& progress = source->value();
        line->setText(progress ? progress->text : text);
        bar->setValue(progress ? std::optional<double>(progress->fraction) : std::nullopt);
        status->setText(workingStatus(progress, note));
    };
    // The signal reports only later changes, so the value already held is drawn here first.
    show();
    // With the column as the connection's context, the redraws stop once it is destroyed, and its
    // labels and bar are not touched afterwards.
    QObject::connect(source, &Listenable::changed, column, show);
    return column;
}

}  // namespace

QString workingStatus(const std::optional<WorkProgress>& progress, const QString& note) {
    if (!progress) return {};
    // Rounded down, so 0.426 gives 42% and 0.999 still gives 99%; 100% appears only when the
    // fraction reaches 1.
    const QString percent = QString::number(int(std::floor(progress->fraction * 100))) + "%";
    return note.isEmpty() ? percent : percent + " \u00b7 " + note;
}

WorkingDialog WorkingDialog::open(const QWidget* context, const QString& text, const QString& note,
                                  WorkProgressSource* progress) {
    WorkingDialog dialog;
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    // With no navigator from the history or the context, the handle stays empty and its close does
    // nothing, so the job can run without a dialog.
    if (!navigator) return dialog;
    // The builder keeps a weak pointer, so a source destroyed before the content is built leads to
    // the spinner.
    QPointer<WorkProgressSource> source = progress;
    VeltoDialogParts parts{.content =
                               [text, note, source](QWidget* parent) {
                                   return source ? progressColumn(text, note, source, parent) : spinnerRow(text, parent);
                               },
                           .dismissible = false};
    auto route = veltoDialogRoute(std::move(parts), navigator);
    route->setRefusesBack(true);
    dialog.navigator_ = navigator;
    dialog.route_ = navigator->open(std::move(route));
    return dialog;
}

void WorkingDialog::close() {
    if (navigator_ && route_) navigator_->popRoute(route_);
}

}  // namespace velto
