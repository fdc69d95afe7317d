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
#include "ui/src/velto_icons.h"
#include "ui/src/velto_sheet.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

constexpr int stickerFontSize = 22;
constexpr int wordsGap = 12;
constexpr int deleteIconSize = 22;
constexpr double stickerLargest = 0.4, wordsLargest = 0.15, smallest = 0.02;

class OverlaySheet : public QWidget {
public:
    OverlaySheet(const CreateProject& project, CreateOverlay& overlay, std::function<void()> onChanged, QWidget* parent)
        : QWidget(parent), overlay_(overlay), total_(project.total()), onChanged_(std::move(onChanged)) {
        const Theme& theme = Theme::of(parent);
        auto* remove = new QToolButton(this);
        remove->setAutoRaise(true);
        remove->setIcon(VeltoIcons::pixmap(QStringLiteral("delete"), deleteIconSize, theme.scheme.onSurface));
        remove->setToolTip(QStringLiteral("Delete"));
        remove->setAccessibleName(QStringLiteral("Delete"));
        connect(remove, &QToolButton::clicked, this, [this] { Navigator::close(this, QVariant(false)); });

        std::vector<QWidget*> children;
        if (overlay_.sticker) {
            auto* chips = new QWidget(this);
            auto* flow = new FlowLayout(chips, createChipGap, createChipGap);
            QFont emoji = font();
            emoji.setPixelSize(stickerFontSize);
            for (const QString& sticker : createStickers()) {
                auto* chip = new Chip(sticker, false, chips);
                chip->setFont(emoji);
                connect(chip, &Chip::tapped, this, [this, sticker] { change([&] { overlay_.text = sticker; }); });
                flow->addWidget(chip);
                stickers_.push_back(chip);
            }
            children.push_back(chips);
        } else {
            children.push_back(new CreateWordsField({.label = QStringLiteral("Words"),
                                                     .text = overlay_.text,
                                                     .minLines = 1,
                                                     .maxLines = 4,
                                                     .onChanged = [this](const QString& text) { change([&] { overlay_.text = text; }); }},
                                                    this));
            auto* gap = new QWidget(this);
            gap->setFixedHeight(wordsGap);
            children.push_back(gap);
            colour_ = new CreateColourRow(overlay_.colour, [this](quint32 colour) { change([&] { overlay_.colour = colour; }); }, this);
            children.push_back(colour_);
            QStringList labels;
            for (OverlayStyle style : overlayStyles) labels << label(style);
            style_ = new SegmentedButtons(labels, 0, this);
            style_->setShowsCheck(false);
            connect(style_, &SegmentedButtons::selectedChanged, this,
                    [this](int index) { change([&] { overlay_.style = overlayStyles[size_t(index)]; }); });
            children.push_back(style_);
        }
        size_ = new CreateSlider({.label = QStringLiteral("Size"),
                                  .value = overlay_.size,
                                  .minimum = smallest,
                                  .maximum = overlay_.sticker ? stickerLargest : wordsLargest,
                                  .onChanged = [this](double v) { change([&] { overlay_.size = v; }); }},
                                 this);
        children.push_back(size_);
        if (total_ > 0) {
            span_ = new QLabel(this);
            theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(span_);
            range_ = new RangeSlider({.lowName = QStringLiteral("Start"), .highName = QStringLiteral("End"), .step = total_ / 100}, this);
            range_->setScale(0, total_);
            connect(range_, &RangeSlider::moved, this, [this](double low, double high) {
                change([&] {
                    overlay_.start = low;
                    if (total_ - high < overlayEndGive) overlay_.end.reset();
                    else overlay_.end = high;
                });
            });
            children.push_back(span_);
            children.push_back(range_);
        }
        children.push_back(createFootnote(QStringLiteral("Drag it on the picture to move it."), this));

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(createSheetBody(
            this, new CreateSheetTop(overlay_.sticker ? QStringLiteral("Sticker") : QStringLiteral("Text"), remove, this), children));
        refresh();
    }

private:
    void change(const std::function<void()>& edit) {
        edit();
        refresh();
        if (onChanged_) onChanged_();
    }

    void refresh() {
        for (Chip* chip : stickers_) {
            const bool chosen = chip->label() == overlay_.text;
            chip->setSelected(chosen);
            chip->setAccessibleDescription(chosen ? QStringLiteral("chosen") : QString());
        }
        if (colour_) colour_->present(overlay_.colour);
        if (style_) style_->setSelected(int(std::find(overlayStyles.begin(), overlayStyles.end(), overlay_.style) - overlayStyles.begin()));
        size_->present(overlay_.size, createSizeText(overlay_.size));
        if (range_) {
            const auto inside = [this](double t) { return std::clamp(t, 0.0, total_); };
            span_->setText(QStringLiteral("Shows ") + createTime(inside(overlay_.start), true) + QStringLiteral(" to ") +
                           (overlay_.end ? createTime(inside(*overlay_.end), true) : QStringLiteral("the end")));
            range_->setValues(inside(overlay_.start), inside(overlay_.end.value_or(total_)));
        }
    }

    CreateOverlay& overlay_;
    double total_;
    std::function<void()> onChanged_;
    std::vector<Chip*> stickers_;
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

QCoro::Task<bool> editOverlay(const QWidget* context, CreateProject& project, CreateOverlay& overlay,
                              std::function<void()> onChanged) {
    auto showing = veltoSheet(
        context,
        [&project, &overlay, onChanged](QWidget* parent) -> QWidget* { return new OverlaySheet(project, overlay, onChanged, parent); },
        {.scrollable = true});
    const std::optional<QVariant> answer = co_await showing;
    // Closing by OK, by dragging or by tapping outside gives no value, which keeps the overlay.
    co_return !(answer && answer->typeId() == QMetaType::Bool && !answer->toBool());
}

}  // namespace velto
