#include "toolkit/src/ui/segmented_buttons.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace velto {

namespace {
constexpr int segmentHeight = 40;
}  // namespace

SegmentedButtons::SegmentedButtons(QStringList labels, int selected, QWidget* parent)
    : QWidget(parent), labels_(labels), selected_(selected) {
    QHBoxLayout* row = flushRow(this);
    const QFont font = Theme::of(parent).text.labelLarge.fontFor(parent);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i], this);
        button->setFont(font);
        button->setCheckable(true);
        button->setMinimumHeight(segmentHeight);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, i] {
            const bool moved = i != selected_;
            setSelected(i);
            if (moved) emit selectedChanged(i);
        });
        row->addWidget(button, 1);
        segments_.append(button);
    }
    restyle();
}

void SegmentedButtons::setSelected(int index) {
    if (index >= 0 && index < segments_.size()) selected_ = index;
    restyle();
}

void SegmentedButtons::setShowsCheck(bool shows) {
    showsCheck_ = shows;
    restyle();
}

void SegmentedButtons::restyle() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    // The row's two ends are round (half the height) unless the theme squares them.
    const double end = theme.components.segmentedButtonStadium ? segmentHeight / 2.0 : theme.metrics.radius.small;
    const QColor chosen = s.primaryContainer.value_or(s.secondary);
    const QColor onChosen = s.onPrimaryContainer.value_or(s.onSecondary);
    for (int i = 0; i < segments_.size(); ++i) {
        const bool on = i == selected_;
        const int last = int(segments_.size()) - 1;
        const QString corners = QString("border-top-left-radius:%1px;border-bottom-left-radius:%1px;"
                                        "border-top-right-radius:%2px;border-bottom-right-radius:%2px;")
                                    .arg(i == 0 ? end : 0)
                                    .arg(i == last ? end : 0);
        segments_[i]->setChecked(on);
        segments_[i]->setText(on && showsCheck_ ? QString(QChar(0x2713)) + " " + labels_[i] : labels_[i]);
        segments_[i]->setStyleSheet(QString("QPushButton{%1border:1px solid %2;%3background:%4;color:%5;padding:0 %6px;}")
                                        .arg(corners, s.outline.name(), i > 0 ? "border-left:none;" : "",
                                             on ? chosen.name() : "transparent", (on ? onChosen : s.onSurface).name(),
                                             QString::number(Theme::of(this).metrics.spacing.m)));
    }
}

}  // namespace velto
