/*
 * Builds the studio's sheets for one clip: the words and look of a text screen, the cut of a
 * video, the length or sound with the fit, and the filter. A control's callback goes through
 * `change`, which edits the clip in the project, redraws the controls from it and then tells the
 * studio. Changes made elsewhere arrive through `follow`, which redraws the same way. The sheets
 * share the project by reference and remember their clip only by id, so the project has to outlive
 * them, while the clip may move or vanish at any time.
 */
#include "create/src/ui/create_clip_sheets.h"

#include "create/src/create_helpers.h"
#include "create/src/ui/create_frame_view.h"
#include "create/src/ui/create_sheet_parts.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/range_slider.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int previewHeight = 180;
constexpr int filterGap = 8;
// Seconds that have to lie between the two handles of a cut.
constexpr double shortestCut = 0.3;
// A video whose stored length is not above this many seconds is treated as one whose length could
// not be read.
constexpr double readableLength = 0.2;
constexpr int fitIconSize = 18;

const QString chosen = QStringLiteral("chosen");

// Who is chosen, for a screen reader as well as on screen.
void choose(Chip* chip, bool selected) {
    // Runs for every chip at each refresh, so the description has to be emptied on the others, or
    // a chip chosen earlier would still be read out as chosen.
    chip->setSelected(selected);
    chip->setAccessibleDescription(selected ? chosen : QString());
}

// Returns the whole row for the layout and hands the switch itself out through `made`, which must
// not be null, so that the sheet can set it later.
QWidget* switchRow(const QString& label, bool on, std::function<void(bool)> onToggled, ToggleSwitch** made,
                   QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label, row);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(name);
    layout->addWidget(name, 1);
    auto* toggle = new ToggleSwitch(on, row);
    toggle->setAccessibleName(label);
    // The row is the connection's context, so the callback is dropped when the row is destroyed.
    QObject::connect(toggle, &ToggleSwitch::toggled, row, std::move(onToggled));
    layout->addWidget(toggle);
    *made = toggle;
    return row;
}

// Equal stretches on both sides keep the child in the middle at its own size. The child is moved
// into the new box, which from then on owns it.
QWidget* centred(QWidget* child, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    child->setParent(box);
    row->addWidget(child);
    row->addStretch();
    return box;
}

// The sheets share how a change goes: into the model, onto the screen, then to the studio. A
// sheet finds its clip by id at every change and redraw, since a clip put back or taken out
// moves the others in memory; once its clip is gone the sheet closes.
class ClipSheet : public QWidget {
public:
    // Only the id is kept from `clip`; the reference itself is not stored, since it may stop being
    // valid as soon as the project's clips change.
    ClipSheet(CreateProject& project, const CreateClip& clip, CreateChanged onChanged, QWidget* parent)
        : QWidget(parent), project_(project), clipId_(clip.id), onChanged_(std::move(onChanged)) {}

    // Another change of the project: show it, or close when the clip went with it.
    void follow() {
        if (const CreateClip* shown = clip()) refresh(*shown);
        else closeGone();
    }

protected:
    // Searches afresh at each call and gives null once the clip is gone. The pointer holds only
    // until the list of clips next changes, so it must not be kept across a call to the studio.
    // The method can be const and still give a writable clip, because the project is held by
    // reference.
    CreateClip* clip() const {
        const auto found = std::find_if(project_.clips.begin(), project_.clips.end(),
                                        [this](const CreateClip& c) { return c.id == clipId_; });
        return found == project_.clips.end() ? nullptr : &*found;
    }
    // The one way for a control to alter the clip. `edit` gets the clip as it is now in the
    // project; when the clip is already gone, nothing is edited, the studio is not told and the
    // sheet closes.
    void change(const std::function<void(CreateClip&)>& edit) {
        CreateClip* clip = this->clip();
        if (!clip) {
            closeGone();
            return;
        }
        edit(*clip);
        // Redrawn before the studio is told, while the pointer is still known to be good.
        refresh(*clip);
        if (onChanged_) onChanged_();
        // The studio's own step may have removed or moved clips, so the pointer from above is not
        // used again; the clip is looked up anew and the sheet closes if it went.
        if (!this->clip()) closeGone();
    }
    // Called at the end of each sheet's constructor rather than in this class's own, because
    // `refresh` has no body here and the overrides need their controls to be made first. Unlike
    // `follow`, it does nothing when the clip is missing.
    void refreshShown() {
        if (const CreateClip* shown = clip()) refresh(*shown);
    }
    // Sets the controls from the clip, which is the only source of what they show. It also runs in
    // the middle of a control's own change, right after the edit.
    virtual void refresh(const CreateClip& clip) = 0;
    // Gives the sheet its layout, so it is called once, from the constructor.
    void place(QWidget* body) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(body);
    }

private:
    void closeGone() {
        // Both `follow` and `change` can find the clip gone during the same change, and the flag
        // keeps the sheet from being closed twice. The empty value means that the sheet has no
        // result to give.
        if (!closing_) Navigator::close(this, QVariant());
        closing_ = true;
    }

    CreateProject& project_;
    QString clipId_;
    CreateChanged onChanged_;
    bool closing_ = false;
};

// Edits a text screen beside a small live picture of it. The controls start from the clip's
// values, and each one writes a single field through `change`, after which the preview is given
// the whole clip again.
class TextScreenSheet : public ClipSheet {
public:
    TextScreenSheet(CreateProject& project, const CreateClip& clip, CreateChanged onChanged, QWidget* parent)
        : ClipSheet(project, clip, std::move(onChanged), parent) {
        preview_ = new CreateFrameView(CreateFrames::shared(), this);
        preview_->setShape(project.shape);
        // The height is fixed and the width follows the post's shape: an aspect of 0.5625 gives
        // 180 × 0.5625 = 101.25, rounded to 101 pixels.
        preview_->setFixedSize(int(std::lround(previewHeight * aspect(project.shape))), previewHeight);
        // Kept in no member, because `refresh` does not touch it: a redraw caused by typing never
        // rewrites the text being typed.
        auto* words = new CreateWordsField({.label = QStringLiteral("Words"),
                                            .text = clip.text,
                                            .minLines = 2,
                                            .maxLines = 6,
                                            .onChanged = [this](const QString& text) { change([&](CreateClip& c) { c.text = text; }); }},
                                           this);
        background_ = new CreateColourRow(clip.background, [this](quint32 colour) { change([&](CreateClip& c) { c.background = colour; }); }, this);
        ink_ = new CreateColourRow(clip.textColour, [this](quint32 colour) { change([&](CreateClip& c) { c.textColour = colour; }); }, this);
        // The size is a fraction, shown as hundredths: the ends of this slider read 3 and 16.
        size_ = new CreateSlider({.label = QStringLiteral("Size"),
                                  .value = clip.textSize,
                                  .minimum = 0.03,
                                  .maximum = 0.16,
                                  .onChanged = [this](double v) { change([&](CreateClip& c) { c.textSize = v; }); }},
                                 this);
        // 28 steps over the 14 s between 1 and 15 make half a second each.
        seconds_ = new CreateSlider({.label = QStringLiteral("Shows for"),
                                     .value = clip.seconds,
                                     .minimum = 1,
                                     .maximum = 15,
                                     .onChanged = [this](double v) { change([&](CreateClip& c) { c.seconds = v; }); },
                                     .steps = 28},
                                    this);
        // `bold_` is filled in by this call, so it has to come before the first refresh below.
        QWidget* bold = switchRow(QStringLiteral("Bold"), clip.bold,
                                  [this](bool on) { change([&](CreateClip& c) { c.bold = on; }); }, &bold_, this);
        place(createSheetBody(this, new CreateSheetTop(QStringLiteral("Text screen"), nullptr, this),
                              {centred(preview_, this), words, createRowLabel(QStringLiteral("Background"), this), background_,
                               createRowLabel(QStringLiteral("Words"), this), ink_, size_, seconds_, bold}));
        refreshShown();
    }

protected:
    // The sliders get their number and the wording for it together, so the text beside a slider
    // always matches the value in the project.
    void refresh(const CreateClip& clip) override {
        preview_->setClip(clip);
        background_->present(clip.background);
        ink_->present(clip.textColour);
        size_->present(clip.textSize, createSizeText(clip.textSize));
        seconds_->present(clip.seconds, createSecondsText(clip.seconds));
        bold_->setOn(clip.bold);
    }

private:
    CreateFrameView* preview_;
    CreateColourRow* background_;
    CreateColourRow* ink_;
    CreateSlider* size_;
    CreateSlider* seconds_;
    ToggleSwitch* bold_ = nullptr;
};

// Has two forms, chosen once when the sheet is made: a range with a line of text for a video of
// known length, or just a notice when the length is unknown. In the second form `line_` and
// `range_` stay null.
class CutSheet : public ClipSheet {
public:
    CutSheet(CreateProject& project, const CreateClip& clip, CreateChanged onChanged, QWidget* parent)
        : ClipSheet(project, clip, std::move(onChanged), parent) {
        const Theme& theme = Theme::of(parent);
        std::vector<QWidget*> children;
        if (clip.sourceLength > readableLength) {
            line_ = new QLabel(this);
            theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(line_);
            // A hundredth of the video per step: 0.12 s for a video of 12 s.
            range_ = new RangeSlider({.lowName = QStringLiteral("From"), .highName = QStringLiteral("To"),
                                      .step = clip.sourceLength / 100},
                                     this);
            range_->setScale(0, clip.sourceLength);
            // A move to 2.0 and 2.1 is ignored and the project keeps its last cut, while 2.0 and
            // 2.5 is taken. Both ends are written in one change, so the studio is told once and
            // never sees a new start with an old end.
            connect(range_, &RangeSlider::moved, this, [this](double low, double high) {
                // Handles closer than this would leave next to nothing of the video.
                if (high - low < shortestCut) return;
                change([&](CreateClip& c) {
                    c.trimStart = low;
                    c.trimEnd = high;
                });
            });
            children = {line_, range_,
                        createFootnote(QStringLiteral("Here the video is posted whole; the cut is used when it is made on a phone."), this)};
        } else {
            auto* unread = new QLabel(QStringLiteral("The length of this video could not be read, so it cannot be cut here."), this);
            unread->setWordWrap(true);
            theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(unread);
            children = {unread};
        }
        place(createSheetBody(this, new CreateSheetTop(QStringLiteral("Cut"), nullptr, this), children));
        refreshShown();
    }

protected:
    void refresh(const CreateClip& clip) override {
        // The line and the range are made together, so this one test covers both.
        if (!range_) return;
        line_->setText(QStringLiteral("From ") + createTime(clip.trimStart, true) + QStringLiteral(" to ") +
                       createTime(clip.trimEnd, true) + QStringLiteral(" · ") + QString::number(clip.length(), 'f', 1) +
                       QStringLiteral(" s of ") + QString::number(clip.sourceLength, 'f', 1) + QStringLiteral(" s"));
        // Only the handles are held inside the video; the line above shows the stored times as
        // they are. An end stored as 12.4 in a video of 12 s puts the handle at 12 and leaves the
        // project unchanged.
        const auto inside = [&clip](double t) { return std::clamp(t, 0.0, clip.sourceLength); };
        range_->setValues(inside(clip.trimStart), inside(clip.trimEnd));
    }

private:
    QLabel* line_ = nullptr;
    RangeSlider* range_ = nullptr;
};

// The kind of clip decides the controls: a video gets sound and fit, a photo gets length and fit,
// a text screen only its length. Those not made stay null, and `refresh` skips them.
class ClipSettingsSheet : public ClipSheet {
public:
    ClipSettingsSheet(CreateProject& project, const CreateClip& clip, CreateChanged onChanged, QWidget* parent)
        : ClipSheet(project, clip, std::move(onChanged), parent) {
        std::vector<QWidget*> children;
        if (clip.kind == ClipKind::video) {
            // 1 leaves the sound at 100% and 2 doubles the figure; 20 steps over this range make a
            // tenth each, or 10% in the text shown.
            volume_ = new CreateSlider({.label = QStringLiteral("Its sound"),
                                        .value = clip.volume,
                                        .minimum = 0,
                                        .maximum = 2,
                                        .onChanged = [this](double v) { change([&](CreateClip& c) { c.volume = v; }); },
                                        .steps = 20},
                                       this);
            children.push_back(volume_);
        } else {
            // 29 steps over the 14.5 s between 0.5 and 15 make half a second each.
            seconds_ = new CreateSlider({.label = QStringLiteral("Shows for"),
                                         .value = clip.seconds,
                                         .minimum = 0.5,
                                         .maximum = 15,
                                         .onChanged = [this](double v) { change([&](CreateClip& c) { c.seconds = v; }); },
                                         .steps = 29},
                                        this);
            children.push_back(seconds_);
        }
        if (clip.kind != ClipKind::text) {
            // Segment 0 means fill and segment 1 fit inside. The icons, the callback and `refresh`
            // all rely on this order, so they have to change together.
            fit_ = new SegmentedButtons({QStringLiteral("Fill the frame"), QStringLiteral("Fit inside")}, clip.fill ? 0 : 1, this);
            fit_->setShowsCheck(false);
            const QColor ink = Theme::of(parent).scheme.onSurface;
            fit_->segment(0)->setIcon(VeltoIcons::pixmap(QStringLiteral("crop_free"), fitIconSize, ink));
            fit_->segment(1)->setIcon(VeltoIcons::pixmap(QStringLiteral("fit_screen"), fitIconSize, ink));
            connect(fit_, &SegmentedButtons::selectedChanged, this,
                    [this](int index) { change([&](CreateClip& c) { c.fill = index == 0; }); });
            children.push_back(fit_);
        }
        place(createSheetBody(this, new CreateSheetTop(QStringLiteral("Clip"), nullptr, this), children));
        refreshShown();
    }

protected:
    void refresh(const CreateClip& clip) override {
        if (volume_) volume_->present(clip.volume, createSoundText(clip.volume));
        if (seconds_) seconds_->present(clip.seconds, createSecondsText(clip.seconds));
        if (fit_) fit_->setSelected(clip.fill ? 0 : 1);
    }

private:
    CreateSlider* volume_ = nullptr;
    CreateSlider* seconds_ = nullptr;
    SegmentedButtons* fit_ = nullptr;
};

// Offers one chip for each known filter and stores the chosen filter's id in the clip. A tap does
// not mark its chip directly: the mark comes from the refresh that follows the change.
class FilterSheet : public ClipSheet {
public:
    FilterSheet(CreateProject& project, const CreateClip& clip, QString folder, CreateChanged onChanged, QWidget* parent)
        : ClipSheet(project, clip, std::move(onChanged), parent), folder_(std::move(folder)) {
        auto* chips = new QWidget(this);
        auto* flow = new FlowLayout(chips, createChipGap, createChipGap);
        for (const MediaFilter& filter : mediaFilters()) {
            auto* chip = new Chip(filter.label, false, chips);
            // The id is copied into the callback, which runs long after the loop's `filter`
            // reference has ended.
            connect(chip, &Chip::tapped, this, [this, id = filter.id] {
                change([&](CreateClip& c) { c.filter = id; });
                preview(id);
            });
            flow->addWidget(chip);
            chips_.push_back(chip);
        }
        auto* gap = new QWidget(this);
        gap->setFixedHeight(filterGap);
        place(createSheetBody(this, new CreateSheetTop(QStringLiteral("Filter"), nullptr, this),
                              {createFootnote(QStringLiteral("Filters are put on when the post is made on a phone."), this), gap,
                               chips}));
        preview(clip.filter);
        refreshShown();
    }

protected:
    void refresh(const CreateClip& clip) override {
        const auto& filters = mediaFilters();
        // Chips and filters are matched by position, which works because the constructor made the
        // chips in the order of the same list. A clip whose filter id is not in the list leaves
        // every chip unmarked.
        for (size_t i = 0; i < chips_.size(); ++i) choose(chips_[i], filters[i].id == clip.filter);
    }

private:
    // A preview of the look on the clip's picture; posts made here are pictures without
    // filters, so there is none to show and the sheet says so instead.
    void preview(const QString&) { previewPath_.clear(); }

    QString folder_;
    QString previewPath_;
    // In the order of `mediaFilters()`; the chips themselves belong to their parent widget.
    std::vector<Chip*> chips_;
};

// Signs the sheet up for the project's changes and hands it back, so a builder can create, connect
// and return it in one expression.
ClipSheet* following(const QWidget* context, ClipSheet* sheet) {
    followProjectChanges(context, sheet, [sheet] { sheet->follow(); });
    return sheet;
}

// The builder is taken by value, so it lives in this coroutine and not in the function that called
// it, which has returned its task by the time the sheet is in use.
QCoro::Task<> openSheet(const QWidget* context, SheetBuilder builder, VeltoSheetOptions options) {
    auto showing = veltoSheet(context, std::move(builder), options);
    co_await showing;
}

}  // namespace

// A size of 0.084 is shown as "8": hundredths, rounded, without a unit.
QString createSizeText(double size) { return QString::number(std::lround(size * 100)); }

// Always one decimal, so 3 reads "3.0 s" and the text keeps its form while the slider moves.
QString createSecondsText(double seconds) { return QString::number(seconds, 'f', 1) + QStringLiteral(" s"); }

// Anything below 0.01 reads "Off", so "0%" is never shown: 0.004 gives "Off", 0.01 gives "1%" and
// 1.5 gives "150%".
QString createSoundText(double volume) {
    if (volume < 0.01) return QStringLiteral("Off");
    return QString::number(std::lround(volume * 100)) + QLatin1Char('%');
}

// The builder holds `project` and `clip` by reference. The clip has to stay valid only until the
// builder has run, as the sheet then goes by its id; the project has to last as long as the sheet.
// The same holds for the three functions below.
QCoro::Task<> editTextScreen(const QWidget* context, CreateProject& project, CreateClip& clip, CreateChanged onChanged) {
    return openSheet(context, [context, &project, &clip, onChanged](QWidget* parent) -> QWidget* {
        return following(context, new TextScreenSheet(project, clip, onChanged, parent));
    }, {.scrollable = true});
}

QCoro::Task<> editClipCut(const QWidget* context, CreateProject& project, CreateClip& clip, CreateChanged onChanged) {
    return openSheet(context, [context, &project, &clip, onChanged](QWidget* parent) -> QWidget* {
        return following(context, new CutSheet(project, clip, onChanged, parent));
    }, {});
}

QCoro::Task<> editClipSettings(const QWidget* context, CreateProject& project, CreateClip& clip, CreateChanged onChanged) {
    return openSheet(context, [context, &project, &clip, onChanged](QWidget* parent) -> QWidget* {
        return following(context, new ClipSettingsSheet(project, clip, onChanged, parent));
    }, {});
}

// The folder is captured by copy, as the builder may run after this function has returned and its
// parameter is gone.
QCoro::Task<> pickClipFilter(const QWidget* context, CreateProject& project, CreateClip& clip, QString folder,
                             CreateChanged onChanged) {
    return openSheet(context, [context, &project, &clip, folder, onChanged](QWidget* parent) -> QWidget* {
        return following(context, new FilterSheet(project, clip, folder, onChanged, parent));
    }, {.scrollable = true});
}

}  // namespace velto
