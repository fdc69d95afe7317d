/*
 * Builds a foldable card of three sliders and a switch that edit the page's output settings, and
 * shows those settings back in the controls. On a change, a control copies the page's current
 * settings, alters one field, hands the copy to setOutput and calls applyAll or applyPitch.
 * Keeping the draft is a separate step, taken when a slider's move ends or right after the switch
 * flips. In the other direction redraw reads the page and sets the texts and, with their signals
 * blocked, the sliders. The constructor leaves the value labels empty, so redraw has to run before
 * the card shows real values.
 */
#include "audio_editor/src/ui/audio_output_card.h"

#include "audio_editor/src/ui/audio_edit_page.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/controls/plain_parts.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/velto_icons.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

// An icon, a name and at the right end the value.
QLabel* heading(QVBoxLayout* column, QWidget* parent, const QString& icon, const QString& name) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.s);
    row->addWidget(new VeltoIcon(icon, 20, theme.scheme.onSurface, parent));
    auto* title = new QLabel(name, parent);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(title);
    row->addWidget(title, 1);
    // Returned empty for the caller to hold on to, because redraw writes its text.
    auto* value = new QLabel(parent);
    theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(value);
    row->addWidget(value);
    column->addLayout(row);
    return value;
}

// A slider from min in `divisions` steps of `step`; while it moves `moved` gets the value, and
// `let go` runs once it is released.
QSlider* slider(QVBoxLayout* column, QWidget* parent, const QString& name, double min, double step, int divisions,
                std::function<QString(double)> label, std::function<void(double)> moved, std::function<void()> letGo) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    // The slider counts whole steps and the value is rebuilt as min + at * step: with 0.5, 0.05
    // and 30 divisions, position 10 stands for 1.0 and position 30 for 2.0.
    s->setRange(0, divisions);
    // Qt's default page step of 10 would jump a third of a 30-step slider at one click on the
    // track.
    s->setPageStep(1);
    s->setAccessibleName(name);
    QObject::connect(s, &QSlider::valueChanged, parent, [=](int at) { moved(min + at * step); });
    // sliderMoved comes from dragging and not from setValue on a resting slider, so redraw brings
    // up no tooltip.
    QObject::connect(s, &QSlider::sliderMoved, s, [=](int at) { QToolTip::showText(QCursor::pos(), label(min + at * step), s); });
    QObject::connect(s, &QSlider::sliderReleased, parent, letGo);
    // Keys and clicks on the track move it without a release.
    QObject::connect(s, &QSlider::actionTriggered, parent, [s, letGo](int) {
        // Qt emits actionTriggered before the new value is set, so letGo is queued to run after
        // valueChanged has reached the page. A drag triggers actions too; those are skipped
        // because sliderReleased ends it with a single call.
        if (!s->isSliderDown()) QMetaObject::invokeMethod(s, letGo, Qt::QueuedConnection);
    });
    column->addWidget(s);
    return s;
}

}  // namespace

AudioOutputCard::AudioOutputCard(AudioEditPage& page, QWidget* parent) : QWidget(parent), page_(page) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Calling body here also creates the labels and sliders that redraw uses, so they exist as
    // soon as the constructor returns.
    card_ = new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("audio_edit.tools.output"),
                              {.icon = QStringLiteral("graphic_eq"), .title = QStringLiteral("Volume, speed and pitch"),
                               .subtitle = outputSubtitle(page.output()), .body = body(this)},
                              std::nullopt, false, this);
    layout->addWidget(card_);
}

QWidget* AudioOutputCard::body(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.s);
    const auto keep = [this] { page_.keepDraft(); };
    column->addWidget(mutedNote(QStringLiteral("Heard while it plays; put on the whole sound when you tap Done."), body));

    volumeValue_ = heading(column, body, QStringLiteral("volume_up"), QStringLiteral("Volume"));
    volume_ = slider(column, body, QStringLiteral("Volume"), 0.1, 0.1, 29,
                     [](double v) { return QString::number(roundMs(v * 100)) + QStringLiteral("%"); },
                     [this](double v) {
                         // Starting from the page's current settings keeps the speed, pitch and
                         // switch as they are while the volume changes.
                         OutputSettings next = page_.output();
                         next.volume = v;
                         page_.setOutput(next);
                         page_.applyAll();
                     },
                     keep);
    column->addWidget(mutedNote(QStringLiteral("Above 100% makes it louder than it was recorded."), body));

    speedValue_ = heading(column, body, QStringLiteral("speed"), QStringLiteral("Speed Adjustment"));
    speed_ = slider(column, body, QStringLiteral("Speed Adjustment"), 0.5, 0.05, 30, OutputSettings::speedLabel,
                    [this](double v) {
                        OutputSettings next = page_.output();
                        next.speed = v;
                        page_.setOutput(next);
                        page_.applyAll();
                    },
                    keep);

    column->addLayout(keepPitchRow(body, theme));
    savedLength_ = mutedNote(QString(), body);
    column->addWidget(savedLength_);

    pitchValue_ = heading(column, body, QStringLiteral("graphic_eq"), QStringLiteral("Pitch"));
    // Position 12 is the unchanged pitch; the ends are an octave down and an octave up in whole
    // semitones.
    pitch_ = slider(column, body, QStringLiteral("Pitch"), -12, 1, 24, OutputSettings::pitchLabel,
                    [this](double v) {
                        OutputSettings next = page_.output();
                        next.semitones = v;
                        page_.setOutput(next);
                        page_.applyPitch();
                    },
                    keep);
    return body;
}

// The switch that keeps the pitch when the speed changes, with what it does now.
QHBoxLayout* AudioOutputCard::keepPitchRow(QWidget* body, const Theme& theme) {
    auto* keepRow = new QHBoxLayout;
    auto* keepTexts = new QVBoxLayout;
    auto* keepTitle = new QLabel(QStringLiteral("Keep Original Pitch"), body);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(keepTitle);
    keepTexts->addWidget(keepTitle);
    keepLine_ = mutedNote(QString(), body);
    keepTexts->addWidget(keepLine_);
    keepRow->addLayout(keepTexts, 1);
    keep_ = new ToggleSwitch(true, body);
    keep_->setAccessibleName(QStringLiteral("Keep Original Pitch"));
    connect(keep_, &ToggleSwitch::toggled, this, [this](bool on) {
        OutputSettings next = page_.output();
        next.keepPitch = on;
        page_.setOutput(next);
        page_.applyPitch();
        // A switch has no release to wait for, so the draft is kept at once.
        page_.keepDraft();
    });
    keepRow->addWidget(keep_, 0, Qt::AlignVCenter);
    return keepRow;
}

void AudioOutputCard::redraw() {
    const OutputSettings& o = page_.output();
    card_->panel()->setSubtitle(outputSubtitle(o));
    volumeValue_->setText(QString::number(roundMs(o.volume * 100)) + QStringLiteral("%"));
    speedValue_->setText(OutputSettings::speedLabel(o.speed));
    pitchValue_->setText(OutputSettings::pitchLabel(o.semitones));
    keepLine_->setText(o.keepPitch ? QStringLiteral("Faster is lower: 2× is an octave lower, 0.5× an octave higher.")
                                   : QStringLiteral("The pitch moves with the speed: 2× is an octave higher, 0.5× an octave lower."));
    // Playing faster shortens the result: a length of 60000 at speed 1.5 is shown as 40000. The
    // division relies on a speed above zero, and the slider goes no lower than 0.5.
    savedLength_->setText(QStringLiteral("Saved length: ") + editTime(double(page_.length()) / o.speed) + QStringLiteral("."));
    const bool idle = !page_.isBusy();
    for (QSlider* s : {volume_, speed_, pitch_}) s->setEnabled(idle);
    keep_->setEnabled(idle);
    // Without these, setValue would emit valueChanged and write the nearest step back to the page:
    // a speed of 1.02 lands on position 10 and would become 1.0. They last until the end of the
    // function.
    const QSignalBlocker quietVolume(volume_), quietSpeed(speed_), quietPitch(pitch_);
    // The inverse of the slider's min + at * step, so both must use the same numbers: a volume of
    // 1.0 gives position 9. Rounding matters because the quotient can fall just below a whole
    // number. A slider being held is left alone so that it doesn't move under the hand.
    if (!volume_->isSliderDown()) volume_->setValue(int(std::lround((o.volume - 0.1) / 0.1)));
    if (!speed_->isSliderDown()) speed_->setValue(int(std::lround((o.speed - 0.5) / 0.05)));
    if (!pitch_->isSliderDown()) pitch_->setValue(int(std::lround(o.semitones + 12)));
    keep_->setOn(o.keepPitch);
}

}  // namespace velto
