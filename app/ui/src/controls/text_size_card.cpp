/*
 * Builds a fold card with one radio row per text size, an example message and a note. Picking a
 * row only calls TextSize::set(); the look comes from build(), which Rebuild is given together
 * with the current step. build() reads that step and the scale anew each time and returns a
 * complete new widget tree.
 */
#include "ui/src/controls/text_size_card.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/rebuild.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/text_size.h"
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

namespace {
// The example box: medium corners on the highest container colour.
class ExampleBox : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = Theme::of(this).scheme;
        FillPainter p(this, s.surfaceContainerHighest.value_or(s.surface));
        const double radius = Theme::of(this).metrics.radius.medium;
        p.drawRoundedRect(rect(), radius, radius);
    }
};

// The shared group is what makes the radios exclusive: each has its own row as parent, and Qt's
// automatic exclusion works only among buttons of one parent.
QWidget* stepRow(TextSizeStep step, bool chosen, double rowScale, QButtonGroup* group, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    auto* radio = new QRadioButton(row);
    radio->setChecked(chosen);
    radio->setAccessibleName(TextSize::label(step));
    group->addButton(radio);
    line->addWidget(radio, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(TextSize::label(step), row);
    title->setObjectName("stepLabel");
    // Only the label previews the step's size; the description below takes its font from the
    // parent, the same in each row.
    title->setFont(theme.text.bodyLarge.font(rowScale));
    title->setStyleSheet(QString("color:%1").arg(s.onSurface.name()));
    auto* subtitle = new QLabel(TextSize::description(step), row);
    subtitle->setFont(theme.text.bodySmall.fontFor(parent));
    subtitle->setStyleSheet(QString("color:%1").arg(s.onSurfaceVariant.value_or(s.onSurface).name()));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    // clicked comes from the member's action and not from setChecked(), so building the rows does
    // not set the size again.
    QObject::connect(radio, &QRadioButton::clicked, row, [step] { TextSize::set(step); });
    return row;
}
}  // namespace

TextSizeCard::TextSizeCard(QString foldKey, VeltoFolds& folds, QWidget* parent)
    : QWidget(parent), foldKey_(std::move(foldKey)), folds_(folds) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild_ = new Rebuild(&TextSize::current(), [this](QWidget*) { return build(this); }, nullptr, this);
    layout->addWidget(rebuild_);
}

// Looked up on each call because a rebuild makes a new card; a pointer kept from an earlier call
// may be stale.
VeltoFoldCard* TextSizeCard::card() const { return rebuild_->content()->findChild<VeltoFoldCard*>(); }

QWidget* TextSizeCard::build(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const TextSizeStep chosen = TextSize::current().value();
    // This scale already contains the chosen step's factor, which the rows divide out again. If it
    // is 1.5 and the chosen factor is 1.25, 1.2 remains, and a step with factor 1 is drawn at 1.2.
    const double scale = TextSize::scaleOf(parent);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Placed under parent at once, because stepRow() looks up the theme through body while the
    // rows are being made.
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(body);
    for (TextSizeStep step : TextSize::steps()) {
        // Each row shows the size its step would give, not the one in effect.
        const double rowScale = scale / TextSize::factor(chosen) * TextSize::factor(step);
        column->addWidget(stepRow(step, step == chosen, rowScale, group, body));
    }
    auto* example = new ExampleBox;
    // ExampleBox declares no constructor that takes a parent, so the parent is set afterwards.
    example->setParent(body);
    auto* exampleColumn = new QVBoxLayout(example);
    exampleColumn->setContentsMargins(theme.metrics.padding.card);
    auto* heading = new QLabel("Example", example);
    heading->setFont(theme.text.labelMedium.font(scale));
    auto* sample = new QLabel("Hi! Are we still on for lunch tomorrow at noon?", example);
    sample->setWordWrap(true);
    // Example and note use the scale in effect, unlike the row labels, so they show the chosen
    // size.
    sample->setFont(theme.text.bodyLarge.font(scale));
    for (QLabel* l : {heading, sample}) l->setStyleSheet(QString("color:%1").arg(theme.scheme.onSurface.name()));
    exampleColumn->addWidget(heading);
    exampleColumn->addWidget(sample);
    column->addWidget(example);
    auto* note = new QLabel(TextSizeCard::note(), body);
    note->setWordWrap(true);
    note->setFont(theme.text.bodySmall.font(scale));
    note->setStyleSheet(QString("color:%1").arg(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface).name()));
    column->addWidget(note);
    // The card is created under parent, but adding it to the layout moves it to holder, so
    // deleting the holder deletes the card too. The chosen step's label is the subtitle.
    holderLayout->addWidget(new VeltoFoldCard(folds_, foldKey_,
                                              {.icon = "format_size", .title = "Text size",
                                               .subtitle = TextSize::label(chosen), .body = body},
                                              std::nullopt, false, parent));
    return holder;
}

}  // namespace velto
