/*
 * Builds the sheet that edits one sticker or text overlay, and turns the way it closed into a yes
 * or no. Every control goes through change(), which finds the overlay by id, edits it, redraws the
 * controls and then tells the studio. Edits made elsewhere arrive through follow(). The controls
 * are filled from the project by refresh(), so the project stays the one source of what they show.
 * Pressing Delete removes nothing here; it only closes the sheet with an answer that editOverlay
 * reports as false.
 */
#include "create/src/ui/create_overlay_sheet.h"

#include "create/src/create_helpers.h"
#include "create/src/ui/create_clip_sheets.h"
#include "create/src/ui/create_sheet_parts.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/range_slider.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

constexpr int stickerFontSize = 22;
constexpr int wordsGap = 12;
constexpr int deleteIconSize = 22;
// As createSizeText words them, stickers go from 2 to 40 and words from 2 to 15.
constexpr double stickerLargest = 0.4, wordsLargest = 0.15, smallest = 0.02;

// The sheet finds its overlay by id at every change and redraw: the studio's tidying after a
// change, or any other edit of the project, may remove it or move it in memory. Once it is gone
// the sheet closes.
class OverlaySheet : public QWidget {
public:
    // `overlay` is read during construction only; what outlives it is the id. The project is kept
    // by reference and has to outlive the sheet.
    OverlaySheet(CreateProject& project, const CreateOverlay& overlay, std::function<void()> onChanged, QWidget* parent)
        : QWidget(parent), project_(project), overlayId_(overlay.id), total_(project.total()), onChanged_(std::move(onChanged)) {
        const Theme& theme = Theme::of(parent);
        auto* remove = new QToolButton(this);
        remove->setAutoRaise(true);
        remove->setIcon(VeltoIcons::pixmap(QStringLiteral("delete"), deleteIconSize, theme.scheme.onSurface));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAccessibleName(QStringLiteral("Delete"));
        // False is the one answer that editOverlay takes as a deletion; the other ways of closing
        // must not send it.
        connect(remove, &QToolButton::clicked, this, [this] { Navigator::close(this, QVariant(false)); });

        std::vector<QWidget*> children;
        if (overlay.sticker) children.push_back(stickerChips());
        else addWordsParts(overlay, children);
        size_ = new CreateSlider({.label = QStringLiteral("Size"),
                                  .value = overlay.size,
                                  .minimum = smallest,
                                  .maximum = overlay.sticker ? stickerLargest : wordsLargest,
                                  .onChanged = [this](double v) { change([&](CreateOverlay& o) { o.size = v; }); }},
                                 this);
        children.push_back(size_);
        // A post without length has no span to choose, and the slider's scale and step would be 0.
        // `range_` then stays null, which refresh checks.
        if (total_ > 0) addSpan(theme, children);
        children.push_back(createFootnote(QStringLiteral("Drag it on the picture to move it."), this));

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(createSheetBody(
            this, new CreateSheetTop(overlay.sticker ? QStringLiteral("Sticker") : QStringLiteral("Text"), remove, this), children));
        // Comes last because refresh uses `size_` without a null check and fills in the controls
        // made above.
        refresh();
    }

    // Another change of the project: show it, or close when the overlay went with it.
    void follow() {
        // The sheet did not make this change, so it redraws without calling `onChanged_`.
        if (!overlay()) closeGone();
        else refresh();
    }

private:
    // The stickers to choose from.
    QWidget* stickerChips() {
        auto* chips = new QWidget(this);
        auto* flow = new FlowLayout(chips, createChipGap, createChipGap);
        QFont emoji = font();
        emoji.setPixelSize(stickerFontSize);
        for (const QString& sticker : createStickers()) {
            auto* chip = new Chip(sticker, false, chips);
            chip->setFont(emoji);
            // The tap does not select the chip itself: it writes the sticker into the overlay's
            // text, and refresh selects the chip whose label equals that text.
            connect(chip, &Chip::tapped, this, [this, sticker] { change([&](CreateOverlay& o) { o.text = sticker; }); });
            flow->addWidget(chip);
            stickers_.push_back(chip);
        }
        return chips;
    }

    // The words, their colour and their style.
    void addWordsParts(const CreateOverlay& overlay, std::vector<QWidget*>& children) {
        children.push_back(new CreateWordsField({.label = QStringLiteral("Words"),
                                                 .text = overlay.text,
                                                 .minLines = 1,
                                                 .maxLines = 4,
                                                 .onChanged = [this](const QString& text) { change([&](CreateOverlay& o) { o.text = text; }); }},
                                                this));
        auto* gap = new QWidget(this);
        gap->setFixedHeight(wordsGap);
        children.push_back(gap);
        colour_ = new CreateColourRow(overlay.colour, [this](quint32 colour) { change([&](CreateOverlay& o) { o.colour = colour; }); }, this);
        children.push_back(colour_);
        QStringList labels;
        for (OverlayStyle style : overlayStyles) labels << label(style);
        // Index 0 is a placeholder until the constructor's refresh selects the overlay's own
        // style.
        style_ = new SegmentedButtons(labels, 0, this);
        style_->setShowsCheck(false);
        connect(style_, &SegmentedButtons::selectedChanged, this,
                [this](int index) { change([&](CreateOverlay& o) { o.style = overlayStyles[size_t(index)]; }); });
        children.push_back(style_);
    }

    // When in the post it shows, as a range over the post's length.
    void addSpan(const Theme& theme, std::vector<QWidget*>& children) {
        span_ = new QLabel(this);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(span_);
        // A hundredth of the post's length: 0.3 s in a post of 30 s.
        range_ = new RangeSlider({.lowName = QStringLiteral("Start"), .highName = QStringLiteral("End"), .step = total_ / 100}, this);
        range_->setScale(0, total_);
        connect(range_, &RangeSlider::moved, this, [this](double low, double high) {
            // An overlay starting at the post's end would show nowhere: the studio's tidying
            // would remove it under the member's hands. The handle goes back.
            if (total_ - low < overlayEndGive) {
                refresh();
                return;
            }
            change([&](CreateOverlay& o) {
                o.start = low;
                // A handle this close to the end means "until the end", stored as no end at all.
                // The overlay then still reaches the end if the post grows later, where a stored
                // time would stop short.
                if (total_ - high < overlayEndGive) o.end.reset();
                else o.end = high;
            });
        });
        children.push_back(span_);
        children.push_back(range_);
    }

    // The pointer goes straight into the project's list, so it holds only until that list changes.
    // Look it up again after anything that may edit the project, and do not store it.
    CreateOverlay* overlay() const {
        const auto found = std::find_if(project_.overlays.begin(), project_.overlays.end(),
                                        [this](const CreateOverlay& o) { return o.id == overlayId_; });
        return found == project_.overlays.end() ? nullptr : &*found;
    }

    // Gone is not deleted by the member: the answer keeps nothing to remove.
    void closeGone() {
        // Both follow() and change() can find the overlay gone after the same removal; the flag
        // keeps a later call from closing again. The empty QVariant is not a bool, so editOverlay
        // does not take it as a deletion.
        if (!closing_) Navigator::close(this, QVariant());
        closing_ = true;
    }

    // The order matters. The controls are redrawn while the overlay is known to exist, and only
    // then is the studio told, since its callback may remove the overlay or move it in memory.
    // After that the old pointer must not be used, so the last line searches by id afresh.
    void change(const std::function<void(CreateOverlay&)>& edit) {
        CreateOverlay* overlay = this->overlay();
        if (!overlay) {
            closeGone();
            return;
        }
        edit(*overlay);
        refresh();
        if (onChanged_) onChanged_();
        if (!this->overlay()) closeGone();
    }

    void refresh() {
        const CreateOverlay* found = overlay();
        if (!found) return;
        const CreateOverlay& shown = *found;
        for (Chip* chip : stickers_) {
            const bool chosen = chip->label() == shown.text;
            chip->setSelected(chosen);
            chip->setAccessibleDescription(chosen ? QStringLiteral("chosen") : QString());
        }
        if (colour_) colour_->present(shown.colour);
        // The position in `overlayStyles` is the button's index, since the labels were added in
        // that order; the handler in addWordsParts goes the other way, from index to style.
        if (style_) style_->setSelected(int(std::find(overlayStyles.begin(), overlayStyles.end(), shown.style) - overlayStyles.begin()));
        size_->present(shown.size, createSizeText(shown.size));
        if (range_) {
            // A clip put back or taken out elsewhere changes the post's length.
            if (const double total = project_.total(); total > 0 && total != total_) {
                total_ = total;
                range_->setScale(0, total_);
            }
            // Clamps what is shown, not what is stored. If the post shrinks from 10 s to 6 s and
            // the overlay ends at 8 s, the label and handle show 6 s while the overlay keeps 8
            // until a handle is moved.
            const auto inside = [this](double t) { return std::clamp(t, 0.0, total_); };
            span_->setText(QStringLiteral("Shows ") + createTime(inside(shown.start), true) + QStringLiteral(" to ") +
                           (shown.end ? createTime(inside(*shown.end), true) : QStringLiteral("the end")));
            range_->setValues(inside(shown.start), inside(shown.end.value_or(total_)));
        }
    }

    CreateProject& project_;
    QString overlayId_;
    // The post's length that the slider's scale was last set to; refresh compares it with the
    // project's.
    double total_;
    bool closing_ = false;
    std::function<void()> onChanged_;
    std::vector<Chip*> stickers_;
    // Null for a sticker, as is `style_`; the chips list is empty for words. refresh depends on
    // this to handle both kinds.
    CreateColourRow* colour_ = nullptr;
    SegmentedButtons* style_ = nullptr;
    CreateSlider* size_ = nullptr;
    QLabel* span_ = nullptr;
    RangeSlider* range_ = nullptr;
};

}  // namespace

const std::array<QString, 36>& createStickers() {
    static const std::array<QString, 36> stickers = {
        QStringLiteral("😂"), QStringLiteral("😍"), QStringLiteral("🥰"), QStringLiteral("😎"), QStringLiteral("🤔"),
        QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("😡"), QStringLiteral("👍"), QStringLiteral("👏"),
        QStringLiteral("🙌"), QStringLiteral("🙏"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("🔥"), QStringLiteral("✨"),
        QStringLiteral("🎉"), QStringLiteral("🎂"), QStringLiteral("🎵"), QStringLiteral("⭐"), QStringLiteral("💯"),
        QStringLiteral("✅"), QStringLiteral("❌"), QStringLiteral("👀"), QStringLiteral("💪"), QStringLiteral("🌞"),
        QStringLiteral("🌙"), QStringLiteral("🌈"), QStringLiteral("☕"), QStringLiteral("🍕"), QStringLiteral("🐶"),
        QStringLiteral("🐱"), QStringLiteral("🌸"), QStringLiteral("⚽"), QStringLiteral("🚗"), QStringLiteral("\u2708\uFE0F"),
        QStringLiteral("📍"),
    };
    return stickers;
}

// `project` and `overlay` are references held across a wait: the project must live until the sheet
// has closed, while `overlay` is needed only until the sheet is built.
QCoro::Task<bool> editOverlay(const QWidget* context, CreateProject& project, CreateOverlay& overlay,
                              std::function<void()> onChanged) {
    auto showing = veltoSheet(
        context,
        [context, &project, &overlay, onChanged](QWidget* parent) -> QWidget* {
            auto* sheet = new OverlaySheet(project, overlay, onChanged, parent);
            // Without this the sheet would go on showing old values, or stay open for a removed
            // overlay, until its next own change.
            followProjectChanges(context, sheet, [sheet] { sheet->follow(); });
            return sheet;
        },
        {.scrollable = true});
    const std::optional<QVariant> answer = co_await showing;
    // Closing by OK, by dragging or by tapping outside gives no value, which keeps the overlay.
    co_return !(answer && answer->typeId() == QMetaType::Bool && !answer->toBool());
}

}  // namespace velto
