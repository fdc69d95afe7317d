/*
 * Gets a picture in two stages: a menu sheet whose rows depend on the functions the caller
 * supplied, then the step behind the tapped row, which yields image bytes or nothing. The emoji
 * row opens a second sheet with the picker widget. There one emoji and one background index hold
 * the selection; taps and typed text change them and then call redraw, which brings buttons and
 * preview back in line. The sheet closes with that pair as a QVariant, which is checked on its way
 * back before the picture is made from it.
 */
#include "profile/src/ui/choose_picture.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_emoji.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Travels through the menu as an int and is cast back in choosePicture. The numbers do not shift
// when a row is left out: without a photo picker the first row shown is the emoji one, and it
// still carries 1.
enum class PictureRow { photo, emoji, past, remove };

QFont emojiFont(int pixels) {
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(pixels);
    return font;
}

// A round swatch of a background, or the preview of the emoji on it.
class GradientCircle : public QPushButton {
public:
    // Colours, emoji and ring are asked for through functions at each paint, so a new selection
    // needs only update(), not a new widget. emoji and ringed may be empty functions; background
    // is called without a test and must be set.
    GradientCircle(int side, std::function<PictureBackground()> background, std::function<QString()> emoji,
                   std::function<bool()> ringed, QWidget* parent)
        : QPushButton(parent), background_(std::move(background)), emoji_(std::move(emoji)), ringed_(std::move(ringed)) {
        setFixedSize(side, side);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PictureBackground colours = background_();
        // The disc stays 2 pixels inside the widget. That margin belongs to the focus ring below,
        // whose 2 pixel pen is centred 1 pixel in and so fills the margin without covering the
        // disc.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, colours.start);
        gradient.setColorAt(1, colours.end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(box);
        if (ringed_ && ringed_()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Theme::of(this).scheme.onSurface, 3));
            painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
        }
        if (emoji_) {
            // Scales the emoji with the circle, 64 pixels of font to 120 of width: the 120 pixel
            // preview gets 64, and a 60 pixel circle would get 32.
            painter.setFont(emojiFont(int(width() * 64.0 / 120.0)));
            painter.setPen(Qt::black);
            painter.drawText(rect(), Qt::AlignCenter, VeltoEmoji::colour(emoji_()));
        }
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Theme::of(this).scheme.secondary, 2));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    std::function<PictureBackground()> background_;
    std::function<QString()> emoji_;
    std::function<bool()> ringed_;
};

}  // namespace

QCoro::Task<std::optional<QByteArray>> choosePicture(QWidget* context, PictureChoice choice) {
    // The context can be deleted while the menu is open. The QPointer then turns null, where the
    // plain pointer would dangle.
    QPointer<QWidget> watched(context);
    ShowMenuSheet menu;
    menu.title = choice.title;
    if (choice.photoPicker)
        menu.items.push_back({.icon = QStringLiteral("photo_library"), .title = QStringLiteral("Choose a photo"),
                              .subtitle = QStringLiteral("From your photos, then crop it"), .value = int(PictureRow::photo)});
    menu.items.push_back({.icon = QStringLiteral("emoji_emotions"), .title = QStringLiteral("Use an emoji"),
                          .subtitle = QStringLiteral("An emoji on a colour, in place of a photo"),
                          .value = int(PictureRow::emoji)});
    if (choice.past)
        menu.items.push_back({.icon = QStringLiteral("history"), .title = QStringLiteral("Past pictures"),
                              .subtitle = QStringLiteral("Use one you had before, or delete old ones"),
                              .value = int(PictureRow::past)});
    if (choice.remove)
        menu.items.push_back({.icon = QStringLiteral("delete"), .title = QStringLiteral("Remove picture"),
                              .value = int(PictureRow::remove), .destructive = true});
    const std::optional<int> picked = co_await showVeltoMenuSheet<int>(context, std::move(menu));
    // A dismissed menu and a vanished context both end as no picture. The test has to come after
    // the co_await, since the steps below hand watched on as their context.
    if (!picked || !watched) co_return std::nullopt;
    switch (PictureRow(*picked)) {
        // Past pictures and removal do their own work and give no bytes, so an empty answer does
        // not tell the caller that nothing was changed.
        case PictureRow::past: co_await choice.past(watched); co_return std::nullopt;
        case PictureRow::remove: co_await choice.remove(); co_return std::nullopt;
        case PictureRow::photo: co_return co_await choice.photoPicker(watched);
        case PictureRow::emoji: co_return co_await pickEmojiPicture(watched);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> pickEmojiPicture(const QWidget* context) {
    // Named first: a temporary inside a co_await expression may be destroyed twice.
    SheetBuilder builder = [](QWidget* parent) { return new EmojiPicturePicker(parent); };
    VeltoSheetOptions options;
    options.dragHandle = true;
    const std::optional<QVariant> closed = co_await veltoSheet(context, std::move(builder), options);
    if (!closed) co_return std::nullopt;
    const auto chosen = EmojiPicturePicker::fromResult(*closed);
    if (!chosen) co_return std::nullopt;
    // The index needs no test here, because fromResult lets through only positions inside this
    // same list.
    co_return emojiPictureBytes(chosen->first, emojiPicture::backgrounds()[size_t(chosen->second)]);
}

// Opens with an emoji and background 0 already selected, so result() holds a usable pair even when
// "Use it" is the first tap.
EmojiPicturePicker::EmojiPicturePicker(QWidget* parent) : QWidget(parent), emoji_(QStringLiteral("😀")) {
    setObjectName("emojiPicturePicker");
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.s, theme.metrics.spacing.s,
                               theme.metrics.spacing.l);
    column->setSpacing(theme.metrics.spacing.m);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Use an emoji"), this);
    theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(title);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setFlat(true);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: %2px; }")
                              .arg(theme.scheme.primary.name())
                              .arg(theme.metrics.spacing.s));
    connect(cancel, &QPushButton::clicked, this, [this] { Navigator::close(this); });
    header->addWidget(cancel);
    auto* use = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Use it"), {}, this);
    use->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(use, &QPushButton::clicked, this, [this] { Navigator::close(this, result()); });
    header->addWidget(use);
    column->addLayout(header);

    column->addWidget(preview(), 0, Qt::AlignHCenter);
    column->addWidget(backgrounds());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(grid(), 0, Qt::AlignHCenter);
    column->addWidget(typedRow());
    // Has to follow the builders above: it walks the buttons they collected and gives the starting
    // emoji and background their checked state.
    redraw();
}

QWidget* EmojiPicturePicker::preview() {
    preview_ = new GradientCircle(
        120, [this] { return emojiPicture::backgrounds()[size_t(background_)]; }, [this] { return emoji_; }, {}, this);
    preview_->setFocusPolicy(Qt::NoFocus);
    preview_->setAccessibleName(QStringLiteral("Preview"));
    return preview_;
}

QWidget* EmojiPicturePicker::backgrounds() {
    auto* row = new QWidget(this);
    auto* layout = new FlowLayout(row, 8, 8);
    const int count = int(emojiPicture::backgrounds().size());
    for (int i = 0; i < count; ++i) {
        auto* swatch = new GradientCircle(
            36, [i] { return emojiPicture::backgrounds()[size_t(i)]; }, {}, [this, i] { return background_ == i; }, row);
        swatch->setAccessibleName(QStringLiteral("Background ") + QString::number(i + 1));
        // A checkable button toggles itself on a click, so tapping the selected one would clear
        // it. The click handler ends in redraw, which sets the checked state from background_
        // again.
        swatch->setCheckable(true);
        connect(swatch, &QPushButton::clicked, this, [this, i] { chooseBackground(i); });
        backgroundButtons_.push_back(swatch);
        layout->addWidget(swatch);
    }
    return row;
}

QWidget* EmojiPicturePicker::grid() {
    const Theme& theme = Theme::of(this);
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme.metrics.spacing.xxs);
    const QStringList& emoji = emojiPicture::offered();
    for (int i = 0; i < int(emoji.size()); ++i) {
        const QString one = emoji[i];
        auto* button = new QPushButton(VeltoEmoji::colour(one), box);
        button->setFont(emojiFont(22));
        button->setFixedSize(38, 38);
        button->setToolTip(one);
        button->setAccessibleName(one);
        button->setCheckable(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 8px; background: transparent; }"
                                             "QPushButton:checked { background: %1; }")
                                  .arg(theme.scheme.primaryContainer.value_or(theme.scheme.primary).name()));
        connect(button, &QPushButton::clicked, this, [this, one] { chooseEmoji(one); });
        // Kept in the order of offered(), because redraw pairs button i with the emoji at position
        // i.
        emojiButtons_.push_back(button);
        // Eight to a row: the emoji at index 10 lands in row 1, column 2.
        layout->addWidget(button, i / 8, i % 8);
    }
    return box;
}

QWidget* EmojiPicturePicker::typedRow() {
    typed_ = new TextController(QString(), this);
    FieldDecoration decoration;
    decoration.hint = QStringLiteral("Or type any emoji");
    decoration.suffix = FieldSuffix{VeltoIcons::glyph(QStringLiteral("check")), VeltoIcons::font(20),
                                    [this] { takeTyped(); }, QStringLiteral("Use it")};
    field_ = new TextField(typed_, decoration, this);
    field_->input()->setAccessibleName(QStringLiteral("Or type any emoji"));
    connect(field_->input(), &QLineEdit::returnPressed, this, &EmojiPicturePicker::takeTyped);
    return field_;
}

// Takes a string that is not among the offered ones too. Such an emoji shows in the preview and
// goes into the result, while no button in the grid is checked.
void EmojiPicturePicker::chooseEmoji(const QString& emoji) {
    emoji_ = emoji;
    redraw();
}

// An index outside the list is ignored and the old one stays, which keeps background_ fit for the
// untested lookup in preview().
void EmojiPicturePicker::chooseBackground(int index) {
    if (index < 0 || index >= int(emojiPicture::backgrounds().size())) return;
    background_ = index;
    redraw();
}

void EmojiPicturePicker::takeTyped() {
    const QString first = emojiPicture::firstCharacter(typed_->text());
    if (first.isEmpty()) return;
    typed_->setText(QString());
    field_->input()->clearFocus();
    chooseEmoji(first);
}

void EmojiPicturePicker::redraw() {
    const QStringList& emoji = emojiPicture::offered();
    for (size_t i = 0; i < emojiButtons_.size(); ++i)
        emojiButtons_[i]->setChecked(emoji[int(i)] == emoji_);
    for (size_t i = 0; i < backgroundButtons_.size(); ++i)
        backgroundButtons_[i]->setChecked(int(i) == background_);
    // The ring is drawn from background_ at paint time, so the swatches are told to repaint,
    // including the one that has just lost its ring.
    for (QPushButton* swatch : backgroundButtons_) swatch->update();
    if (preview_) preview_->update();
}

QVariant EmojiPicturePicker::result() const { return QVariantList{emoji_, background_}; }

// Accepts only a list of exactly two parts whose second is a valid background index. An empty
// QVariant turns into an empty list and so gives no value; with eight backgrounds an index of 8 is
// refused, as the last one is 7.
std::optional<std::pair<QString, int>> EmojiPicturePicker::fromResult(const QVariant& value) {
    const QVariantList parts = value.toList();
    if (parts.size() != 2) return std::nullopt;
    const int index = parts[1].toInt();
    if (index < 0 || index >= int(emojiPicture::backgrounds().size())) return std::nullopt;
    return std::pair{parts[0].toString(), index};
}

}  // namespace velto
