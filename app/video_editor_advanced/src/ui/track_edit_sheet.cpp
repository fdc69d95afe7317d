/*
 * Edits one track's times, level and layer in a sheet and hands the result back through
 * Navigator::close. The sheet works on its own copy of the track and shows times relative to
 * origin_; typing a start, end or length updates one of the others. The times live in the fields'
 * text and the level in levelValue_, and answer() collects them when Done or the editor button
 * closes the sheet. Layer moves go another way: moveLayer() calls the host at once. syncing_ marks
 * the sheet's own writes to the fields, so that they are not taken for typing.
 */
#include "video_editor_advanced/src/ui/track_edit_sheet.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// The least length, in seconds, that endChanged() derives from a typed end.
constexpr double shortestEnd = 0.2;
constexpr int levelBoxWidth = 44;
constexpr int doneWidth = 96;
constexpr int doneHeight = 44;
// One step of the level slider is 5 %, for a sound's 0 to 200 % and an opacity's 0 to 100 %.
constexpr double stepsPerWhole = 20;

// A still on layer 0 does not count, so it gets no layer row and the wording of an ordinary track.
bool isPhotoLayer(const EditTrack& track) { return track.kind == TrackKind::video && track.isStill && track.layer > 0; }

QString oneDecimal(double seconds) { return QString::number(seconds, 'f', 1); }

}  // namespace

std::optional<double> readSeconds(const QString& text) {
    QString cleaned = text.trimmed();
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The later initialisers read track_ and origin_ because the `track` parameter has been moved from
// by then. Members are initialised in the order of their declaration, so these two must be
// declared before levelValue_ and the three controllers.
TrackEditSheet::TrackEditSheet(EditTrack track, double origin, std::vector<int> layers, TrackSheetHost host,
                               QWidget* parent)
    : QWidget(parent),
      track_(std::move(track)),
      origin_(origin),
      layers_(std::move(layers)),
      host_(std::move(host)),
      levelValue_(track_.kind == TrackKind::audio ? track_.volume : track_.opacity),
      start_(new TextController(oneDecimal(track_.start - origin_), this)),
      end_(new TextController(oneDecimal(track_.end() - origin_), this)),
      length_(new TextController(oneDecimal(track_.playLength()), this)) {
    const Theme& theme = Theme::of(parent);
    const Spacing& space = theme.metrics.spacing;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(space.l, 0, space.l, space.l);
    column->setSpacing(0);
    addTitle(column, theme);
    addTimes(column, theme);
    addLevel(column, theme);
    if (isPhotoLayer(track_)) addLayerRow(column, theme);
    addButtons(column, theme);
}

void TrackEditSheet::addNote(QVBoxLayout* column, const Theme& theme, const QString& text) {
    auto* words = new QLabel(text, this);
    words->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(words);
    column->addWidget(words);
}

void TrackEditSheet::addTitle(QVBoxLayout* column, const Theme& theme) {
    auto* title = new QLabel(isPhotoLayer(track_) ? QStringLiteral("Photo layer #%1: %2").arg(track_.layer).arg(track_.name)
                                                  : track_.name,
                             this);
    theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(title);
    title->setWordWrap(true);
    // Room for two lines, measured after the text style is applied; a longer name is cut off.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2);
    column->addWidget(title);
    column->addSpacing(theme.metrics.spacing.m);
}

// Start, end and length, each following the others as the member types.
void TrackEditSheet::addTimes(QVBoxLayout* column, const Theme& theme) {
    const Spacing& space = theme.metrics.spacing;
    auto* fields = new QHBoxLayout;
    fields->setSpacing(space.s);
    auto field = [&](TextController* text, const QString& label) {
        auto* made = new TextField(text, {.label = label, .suffix = FieldSuffix{.glyph = QStringLiteral("s"), .font = {}, .onTap = {}, .accessibleName = QStringLiteral("seconds")}}, this);
        // Keeps the suffix out of the tab order, so Tab goes straight from one time to the next.
        made->suffixButton()->setFocusPolicy(Qt::NoFocus);
        made->suffixButton()->setAccessibleName(QStringLiteral("seconds"));
        made->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        made->input()->setAccessibleName(label);
        fields->addWidget(made, 1);
        return made;
    };
    startField_ = field(start_, QStringLiteral("Start"));
    endField_ = field(end_, QStringLiteral("End"));
    lengthField_ = field(length_, QStringLiteral("Length"));
    column->addLayout(fields);
    // Any change of a field's text that the sheet did not make itself: typing, pasting, or a
    // screen reader setting it.
    auto follow = [this](TextController* field, void (TrackEditSheet::*then)()) {
        // Each connection keeps its own last text, so a signal that brings no new text does
        // nothing. `last` is updated during the sheet's own writes too: if the end went from 5.0
        // to 7.0 that way and `last` stayed at 5.0, pasting 5.0 back would be ignored.
        connect(field, &TextController::changed, this, [this, field, then, last = field->text()]() mutable {
            if (field->text() == last) return;
            last = field->text();
            if (!syncing_) (this->*then)();
        });
    };
    follow(start_, &TrackEditSheet::startChanged);
    follow(end_, &TrackEditSheet::endChanged);
    follow(length_, &TrackEditSheet::lengthChanged);

    // A still has no length of its own to repeat, hold or cut, so it gets no note.
    if (!track_.isStill) {
        column->addSpacing(space.s);
        addNote(column, theme,
                track_.kind == TrackKind::audio ? QStringLiteral("Longer than the sound repeats it; shorter cuts it.")
                                                : QStringLiteral("Longer than the video holds its last frame; shorter cuts it."));
    }
}

// A sound's volume or a picture's opacity.
void TrackEditSheet::addLevel(QVBoxLayout* column, const Theme& theme) {
    const Spacing& space = theme.metrics.spacing;
    const bool sound = track_.kind == TrackKind::audio;
    column->addSpacing(space.m);
    auto* levelRow = new QHBoxLayout;
    levelRow->setSpacing(space.s);
    levelIcon_ = new QLabel(this);
    levelRow->addWidget(levelIcon_);
    auto* levelName = new QLabel(sound ? QStringLiteral("Volume") : QStringLiteral("Opacity"), this);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(levelName);
    levelRow->addWidget(levelName);
    level_ = new QSlider(Qt::Horizontal, this);
    // In steps of a twentieth: 40 steps are a volume of 2.0, 20 steps an opacity of 1.0.
    level_->setRange(0, sound ? 40 : 20);
    // Set before the signal is connected, so opening the sheet does not round the level. A volume
    // of 0.73 puts the slider on step 15, yet levelValue_ stays 0.73 and the text says 73% until
    // the slider is moved.
    level_->setValue(int(std::lround(levelValue_ * stepsPerWhole)));
    level_->setAccessibleName(levelName->text());
    connect(level_, &QSlider::valueChanged, this, [this](int steps) {
        levelValue_ = steps / stepsPerWhole;
        refreshLevel();
    });
    levelRow->addWidget(level_, 1);
    levelBox_ = new QLabel(this);
    levelBox_->setFixedWidth(levelBoxWidth);
    levelBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(levelBox_);
    levelRow->addWidget(levelBox_);
    column->addLayout(levelRow);
    if (!sound) {
        addNote(column, theme,
                isPhotoLayer(track_) ? QStringLiteral("Less opacity lets the layers under it show through.")
                                     : QStringLiteral("Less opacity fades the video toward black."));
    }
    // Comes last because it writes to the icon, the slider and the box, which must all exist.
    refreshLevel();
}

// A photo layer's place among the layers, with a step down and a step up.
void TrackEditSheet::addLayerRow(QVBoxLayout* column, const Theme& theme) {
    const Spacing& space = theme.metrics.spacing;
    column->addSpacing(space.s);
    auto* layerRow = new QHBoxLayout;
    layerRow->setSpacing(space.s);
    auto* icon = new QLabel(this);
    icon->setPixmap(VeltoIcons::pixmap(QStringLiteral("photo_library"), 20, theme.scheme.onSurface));
    layerRow->addWidget(icon);
    layerLine_ = new QLabel(this);
    layerLine_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(layerLine_);
    layerRow->addWidget(layerLine_, 1);
    // Makes one arrow button whose direction is fixed when it is built; both arrows go through
    // moveLayer().
    auto arrow = [&](const QString& glyph, const QString& tip, bool up) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(VeltoIcons::pixmap(glyph, 22, theme.scheme.onSurface));
        button->setIconSize(QSize(22, 22));
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        connect(button, &QToolButton::clicked, this, [this, up] { moveLayer(up); });
        layerRow->addWidget(button);
        return button;
    };
    lower_ = arrow(QStringLiteral("arrow_downward"), QStringLiteral("Lower (under the next)"), false);
    higher_ = arrow(QStringLiteral("arrow_upward"), QStringLiteral("Higher (on top of the next)"), true);
    column->addLayout(layerRow);
    refreshLayer();
}

// The way to the track's own editor where the host offers one, then Cancel and Done.
void TrackEditSheet::addButtons(QVBoxLayout* column, const Theme& theme) {
    const Spacing& space = theme.metrics.spacing;
    // This button closes the sheet with the same edits as Done, and only the result word differs,
    // so what was typed reaches the host on this way out too.
    if (host_.offersEditor) {
        column->addSpacing(space.m);
        const QString label = track_.isStill                   ? QStringLiteral("Edit the photo…")
                              : track_.kind == TrackKind::audio ? QStringLiteral("Edit the sound…")
                                                               : QStringLiteral("Edit the video (text, captions, crop, trim)…");
        auto* editor = new VeltoButton(VeltoButton::Kind::outlined, label, QStringLiteral("edit"), this);
        connect(editor, &QPushButton::clicked, this,
                [this] { Navigator::close(this, QVariant::fromValue(answer(QStringLiteral("editor")))); });
        column->addWidget(editor);
    }

    column->addSpacing(space.m);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(space.s);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setFlat(true);
    // Closes with no answer, so times and level are dropped. Layer moves have already gone to the
    // host by then.
    connect(cancel, &QPushButton::clicked, this, [this] { Navigator::close(this); });
    buttons->addWidget(cancel);
    auto* done = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Done"), {}, this);
    done->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    done->setMinimumSize(doneWidth, doneHeight);
    connect(done, &QPushButton::clicked, this,
            [this] { Navigator::close(this, QVariant::fromValue(answer(QStringLiteral("done")))); });
    buttons->addWidget(done);
    column->addLayout(buttons);
}

// Rounds because a step is not always exact in binary: 23 steps are 1.15, and 1.15 * 100 comes out
// just under 115, which a plain cast would show as 114%.
QString TrackEditSheet::levelText() const { return QStringLiteral("%1%").arg(std::lround(levelValue_ * 100)); }

// Empty for a track that has no layer row.
QString TrackEditSheet::layerText() const { return layerLine_ ? layerLine_->text() : QString(); }

// The start is still relative to origin_, as shown in the field. The end is left out because start
// and length fix it. A field that does not read as a number goes out as none rather than as the
// track's old value.
TrackSheetAnswer TrackEditSheet::answer(const QString& result) const {
    return {readSeconds(start_->text()), readSeconds(length_->text()), levelValue_, result};
}

// The flag has to surround setText, because the change signal arrives during that call. Without it
// the fields would answer each other: typing a length of 2.34 from start 0 writes 2.3 as the end,
// and endChanged() would then write 2.3 over the length being typed.
void TrackEditSheet::setField(TextController* field, double seconds) {
    syncing_ = true;
    field->setText(oneDecimal(seconds));
    syncing_ = false;
}

// Moves the track and keeps its length: with a length of 5, a start of 2 gives an end of 7.0. A
// start that cannot be read, such as a field just emptied, leaves the others alone. If the length
// cannot be read, the one the track came with is used.
void TrackEditSheet::startChanged() {
    const std::optional<double> start = readSeconds(start_->text());
    if (syncing_ || !start) return;
    setField(end_, *start + readSeconds(length_->text()).value_or(track_.playLength()));
}

// Keeps the start and changes the length. With a start of 5, typing 12 passes through "1", where
// the length is held at 0.2 instead of -4, and then reaches 7.0. The end field itself is not
// rewritten, so typing is not disturbed.
void TrackEditSheet::endChanged() {
    const std::optional<double> end = readSeconds(end_->text());
    if (syncing_ || !end) return;
    const double start = readSeconds(start_->text()).value_or(track_.start - origin_);
    setField(length_, std::max(*end - start, shortestEnd));
}

// Keeps the start and moves the end: a start of 3 and a length of 4 give 7.0.
void TrackEditSheet::lengthChanged() {
    const std::optional<double> length = readSeconds(length_->text());
    if (syncing_ || !length) return;
    setField(end_, readSeconds(start_->text()).value_or(track_.start - origin_) + *length);
}

// Steps to the neighbouring number in layers_, which must be in ascending order for "up" to mean
// higher. With layers 1, 2 and 4, moving layer 2 up makes it 4 and the host is called with (2,
// true). layers_ itself is not changed, so it stays true only while the host's move keeps the same
// set of numbers.
void TrackEditSheet::moveLayer(bool up) {
    const auto at = std::find(layers_.begin(), layers_.end(), track_.layer);
    if (at == layers_.end()) return;
    // The top layer cannot go up nor the lowest down; this also keeps the next line from stepping
    // outside the list.
    if (up ? std::next(at) == layers_.end() : at == layers_.begin()) return;
    const int from = track_.layer;
    track_.layer = up ? *std::next(at) : *std::prev(at);
    if (host_.moveLayer) host_.moveLayer(from, up);
    refreshLayer();
}

void TrackEditSheet::refreshLayer() {
    if (!layerLine_) return;
    const auto at = std::find(layers_.begin(), layers_.end(), track_.layer);
    layerLine_->setText(QStringLiteral("Layer #%1 of %2  ·  higher shows on top").arg(track_.layer).arg(layers_.size()));
    // A layer that is not in the list disables both arrows. The test against end() has to come
    // first, since std::next must not be applied to end().
    lower_->setEnabled(at != layers_.end() && at != layers_.begin());
    higher_->setEnabled(at != layers_.end() && std::next(at) != layers_.end());
}

// The exact comparison with 0 works because step 0 divides to exactly 0. The level text is also
// set as the slider's description, so a screen reader can give percent instead of steps.
void TrackEditSheet::refreshLevel() {
    const Theme& theme = Theme::of(this);
    const bool sound = track_.kind == TrackKind::audio;
    const QString icon = sound ? (levelValue_ == 0 ? QStringLiteral("volume_off") : QStringLiteral("volume_up"))
                               : QStringLiteral("opacity");
    levelIcon_->setPixmap(VeltoIcons::pixmap(icon, 20, theme.scheme.onSurface));
    levelBox_->setText(levelText());
    level_->setAccessibleDescription(levelText());
}

QCoro::Task<std::optional<TrackSheetAnswer>> editTrackSheet(const QWidget* context, EditTrack track, double origin,
                                                            std::vector<int> layers, TrackSheetHost host) {
    // The builder owns its values, so it does not depend on this function's parameters when it
    // runs. It passes copies to the sheet and keeps its own.
    SheetBuilder builder = [track = std::move(track), origin, layers = std::move(layers),
                            host = std::move(host)](QWidget* parent) -> QWidget* {
        return new TrackEditSheet(track, origin, layers, host, parent);
    };
    // The type here has to match the one the buttons wrap in a QVariant when they close the sheet.
    co_return co_await veltoSheet<TrackSheetAnswer>(context, std::move(builder), {.dragHandle = true});
}

}  // namespace velto
