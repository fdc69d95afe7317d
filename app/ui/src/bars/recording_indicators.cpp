/*
 * Shows whether a recording is running: an app-wide camera flag, a small pill with the elapsed
 * time and a large stop button. The flag is derived from the set of pages that say they are
 * recording. The pill and the button do not read it; they are told their state when constructed
 * and draw it in the pill's red with the fixed action ink.
 */
#include "ui/src/bars/recording_indicators.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

namespace velto {

namespace {

// The pointers serve only as identities and are never followed.
std::set<const QObject*>& recordingPages() {
    static std::set<const QObject*> pages;
    return pages;
}

// The pill's red stadium behind its icon and time.
class PillFace : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        FillPainter p(this, QColor::fromRgba(RecordingPill::red));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// White words on the red.
QLabel* inkLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(FixedRoles::actions.ink.name()));
    return label;
}

QLabel* iconLabel(const QString& icon, double size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(VeltoIcons::pixmap(icon, size, FixedRoles::actions.ink));
    return label;
}

}  // namespace

// A set is kept and not a count, so a page that reports on twice needs only one off. With two
// pages on, the flag stays true until both are off. A page must report off before it goes, since
// nothing here drops it.
void RecordingNow::set(const QObject* page, bool on) {
    if (on) recordingPages().insert(page);
    else recordingPages().erase(page);
    camera().setValue(!recordingPages().empty());
}

ValueNotifier<bool>& RecordingNow::camera() {
    // Made on first use and never deleted, so it can still be reached while other statics are
    // being destroyed at exit.
    static auto* camera = new ValueNotifier<bool>(false);
    return *camera;
}

// Part seconds are cut off and minutes do not roll over into hours: 65,900 ms gives 01:05 and
// 3,725,000 ms gives 62:05.
QString recordingClock(std::chrono::milliseconds elapsed) {
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    return QString("%1:%2").arg(seconds / 60, 2, 10, QChar('0')).arg(seconds % 60, 2, 10, QChar('0'));
}

RecordingPill::RecordingPill(bool recording, std::chrono::milliseconds elapsed, QWidget* parent)
    : QWidget(parent), recording_(recording) {
    const Theme& theme = Theme::of(parent);
    const QString clock = recordingClock(elapsed);
    // The time is turned into text once, here; the pill runs no clock of its own.
    text_ = recording ? clock : "NOT RECORDING \u00b7 " + clock;
    auto* face = new PillFace;
    auto* row = new QHBoxLayout(face);
    const Spacing& gap = theme.metrics.spacing;
    row->setContentsMargins(gap.m, gap.xs + gap.xxs, gap.m + gap.xxs, gap.xs + gap.xxs);
    row->setSpacing(theme.metrics.spacing.s);
    row->addWidget(iconLabel(recording ? "fiber_manual_record" : "stop_circle", 14, face));
    auto* label = inkLabel(text_, face);
    label->setFont(theme.text.labelLarge.withWeight(700).fontFor(parent));
    row->addWidget(label);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents);  // the pill takes no taps
    setAccessibleName((recording ? "Recording, " : "Not recording, ") + clock);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The steady pill means recording. The other state is wrapped so that it flashes, which draws
    // the eye to the fact that nothing is being recorded.
    if (recording) layout->addWidget(face);
    else layout->addWidget(new VeltoFlashing(face, this));
}

ReactionStopButton::ReactionStopButton(bool recording, std::function<void()> onStop, std::optional<QString> caption,
                                       QWidget* parent)
    : QWidget(parent),
      caption_(caption.value_or(recording ? QStringLiteral("Selfie camera recording") : QStringLiteral("Reaction recorded"))) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QPushButton(this);
    button_ = button;
    // The spoken name is fixed, as the button has no text of its own and its visible words are
    // child labels.
    button->setAccessibleName("STOP");
    // Without a stop callback the button is disabled and takes the 38% red of the disabled style.
    button->setEnabled(bool(onStop));
    button->setCursor(Qt::PointingHandCursor);
    QColor resting = QColor::fromRgba(RecordingPill::red);
    resting.setAlphaF(0.38f);
    button->setStyleSheet(QString("QPushButton{background:%1;border:none;border-radius:12px;}"
                                  "QPushButton:disabled{background:%2;}")
                              .arg(QColor::fromRgba(RecordingPill::red).name(), resting.name(QColor::HexArgb)));
    // An empty function must not be connected, as calling it on a click would throw.
    if (onStop) connect(button, &QPushButton::clicked, this, onStop);
    auto* column = new QVBoxLayout(button);
    column->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m, theme.metrics.spacing.s);
    column->setSpacing(theme.metrics.spacing.xxs / 2);
    auto* first = new QHBoxLayout;
    first->setSpacing(theme.metrics.spacing.xs);
    first->addStretch();
    first->addWidget(iconLabel(recording ? "fiber_manual_record" : "check_circle", 14, button));
    auto* captionLabel = inkLabel(caption_, button);
    QFont small = captionLabel->font();
    small.setPixelSize(12);
    small.setWeight(QFont::DemiBold);
    captionLabel->setFont(small);
    first->addWidget(captionLabel);
    first->addStretch();
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(theme.metrics.spacing.s);
    second->addStretch();
    second->addWidget(iconLabel("stop_circle", 24, button));
    auto* stop = inkLabel(QStringLiteral("STOP"), button);
    stop->setFont(theme.text.titleLarge.withWeight(700).withLetterSpacing(1.5).fontFor(parent));
    second->addWidget(stop);
    second->addStretch();
    column->addLayout(second);
    // The labels let the mouse through so that a click on the words or icons presses the button.
    // It must come after both rows are filled, as it reaches only existing children.
    for (QWidget* child : button->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button sizes itself from its own text and icon, and this one has neither, so without
    // the layout's height the two rows could be squeezed. It is measured last, when the rows and
    // fonts are in place.
    button->setMinimumHeight(column->totalSizeHint().height());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.s, theme.metrics.spacing.s, theme.metrics.spacing.s);
    outer->addWidget(button);
}

}  // namespace velto
