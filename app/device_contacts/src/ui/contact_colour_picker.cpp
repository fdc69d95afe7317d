/*
 * Lets the member set a fill and an outline with one set of sliders, which edits whichever part
 * the radio buttons choose. A slider move goes to change(), which stores the value and, until the
 * outline has been set by hand, derives a new outline from the fill; showPair() then redraws the
 * preview. The pair is held as HSL and becomes RGB when colour() is read. Done closes the sheet
 * with that pair.
 */
#include "device_contacts/src/ui/contact_colour_picker.h"

#include "device_contacts/src/ui/contact_brightness.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_link_button.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr double previewSwatch = 56;
constexpr int avatarRadius = 24;
// The preview shows these texts as they are and doesn't work out the initials, so a change to one
// needs a matching change to the other.
const QString sampleName = QStringLiteral("Robin Ashby");
const QString sampleInitials = QStringLiteral("RA");

QRadioButton* partChoice(const QString& label, const QString& icon, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* choice = new QRadioButton(label, parent);
    choice->setIcon(VeltoIcons::pixmap(icon, theme.metrics.spacing.l + theme.metrics.spacing.xs, theme.scheme.onSurface));
    choice->setFont(theme.text.labelLarge.fontFor(parent));
    choice->setAccessibleName(label);
    choice->setCursor(Qt::PointingHandCursor);
    return choice;
}

}  // namespace

// Holding the parts as HSL keeps the sliders' hue even at saturation 0, where RGB would lose it.
ContactColourPicker::ContactColourPicker(const ContactColour& start, const QString& title, QWidget* parent)
    : QWidget(parent), fill_(contactHsl(start.fill)), outline_(contactHsl(start.outline)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(theme.metrics.padding.page);
    column_->setSpacing(theme.metrics.spacing.m);

    auto* heading = new QLabel(title, this);
    // Plain text, so that a title containing "<" shows as written and is not taken for markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    theme.text.titleLarge.withWeight(700).withColour(s.onSurface).applyTo(heading);
    column_->addWidget(heading);

    auto* preview = new QHBoxLayout;
    preview->setSpacing(theme.metrics.spacing.m);
    VeltoColourSwatch::Look look;
    look.colour = start.fill;
    look.ring = start.outline;
    look.size = previewSwatch;
    swatch_ = new VeltoColourSwatch(look, this);
    preview->addWidget(swatch_);
    avatar_ = new QLabel(sampleInitials, this);
    avatar_->setAlignment(Qt::AlignCenter);
    avatar_->setFixedSize(2 * avatarRadius, 2 * avatarRadius);
    preview->addWidget(avatar_);
    sampleName_ = new QLabel(sampleName, this);
    sampleName_->setTextFormat(Qt::PlainText);
    preview->addWidget(sampleName_, 1);
    column_->addLayout(preview);

    // The two parts of the pair, as one choice of two.
    auto* parts = new QHBoxLayout;
    parts->setSpacing(theme.metrics.spacing.l);
    fillChoice_ = partChoice(QStringLiteral("Light fill"), QStringLiteral("circle"), this);
    outlineChoice_ = partChoice(QStringLiteral("Dark outline"), QStringLiteral("radio_button_unchecked"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(fillChoice_);
    group->addButton(outlineChoice_);
    fillChoice_->setChecked(true);
    // One connection serves both buttons, since the group is exclusive and checking one unchecks
    // the other. It is made after the first setChecked, so that call can't reach editOutline
    // before the sliders exist.
    connect(fillChoice_, &QRadioButton::toggled, this, [this](bool on) { editOutline(!on); });
    parts->addWidget(fillChoice_);
    parts->addWidget(outlineChoice_);
    parts->addStretch();
    column_->addLayout(parts);

    sliders_ = new VeltoColourSliders(fill_, [this](HslColour colour) { change(colour); }, this);
    column_->addWidget(sliders_);

    suggest_ = veltoLinkButton(QStringLiteral("Suggest the outline again"), this);
    suggest_->setVisible(false);
    connect(suggest_, &QPushButton::clicked, this, [this] { followFill(); });
    column_->addWidget(suggest_, 0, Qt::AlignLeft);

    done_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Done"), {}, this);
    connect(done_, &QPushButton::clicked, this, [this] { Navigator::close(this, QVariant::fromValue(colour())); });
    column_->addWidget(done_);
    // Comes last because it uses the swatch, both labels and the suggest button, which must all
    // exist by then.
    showPair();
}

// Gives the rounded colours, the same ones the preview draws, so the pair handed back is the pair
// seen.
ContactColour ContactColourPicker::colour() const {
    return {contactRgb(fill_), contactRgb(outline_)};
}

void ContactColourPicker::editOutline(bool outline) {
    // Choosing the part already shown keeps the sliders, and with them what was typed in the code
    // field.
    if (outline == editingOutline_) return;
    editingOutline_ = outline;
    // Fresh sliders, so the code field shows the part now chosen rather than what was typed.
    auto* fresh = new VeltoColourSliders(outline ? outline_ : fill_, [this](HslColour colour) { change(colour); }, this);
    column_->replaceWidget(sliders_, fresh);
    // Deleted at once, so this method must not be called from the sliders' own callback, which
    // would then destroy the object calling it. It runs from a radio button's signal.
    delete sliders_;
    sliders_ = fresh;
}

void ContactColourPicker::change(HslColour colour) {
    if (editingOutline_) {
        outline_ = colour;
        // From here on fill changes leave the outline alone, until followFill clears the mark.
        outlineTouched_ = true;
    } else {
        fill_ = colour;
        // Suggests from the rounded fill, the one that colour() returns: a fill of lightness 0.66
        // gets an outline of about 0.33.
        if (!outlineTouched_) outline_ = contactHsl(ContactColour::suggest(contactRgb(fill_)).outline);
    }
    showPair();
}

// Gives up an outline set by hand and ties it to the fill again, so later fill changes move it
// too.
void ContactColourPicker::followFill() {
    outlineTouched_ = false;
    outline_ = contactHsl(ContactColour::suggest(contactRgb(fill_)).outline);
    // While the fill is being edited the sliders show the fill, and setting the outline on them
    // would show the wrong part.
    if (editingOutline_) sliders_->setColour(outline_);
    showPair();
}

// Runs after every change of the pair and reads the theme anew each time. The suggest button shows
// only while there is a hand-set outline to give up.
void ContactColourPicker::showPair() {
    const Theme& theme = Theme::of(this);
    const ContactColour pair = colour();
    const Brightness brightness = brightnessOf(this);
    // Starts from the old look, which keeps the size; only the two colours are replaced.
    VeltoColourSwatch::Look look = swatch_->look();
    look.colour = pair.fill;
    look.ring = pair.outline;
    auto* swatch = new VeltoColourSwatch(look, this);
    swatch->setAccessibleName(QStringLiteral("Preview"));
    // The swatch sits in the preview row, which replaceWidget finds because it searches nested
    // layouts by default. It returns the old layout item for the caller to delete; the old widget
    // is separate and is deleted next.
    delete column_->replaceWidget(swatch_, swatch);
    delete swatch_;
    swatch_ = swatch;
    const QColor ink = pair.ink(brightness);
    // A corner radius of 24 on the 48 pixel square label makes it a circle, like the real avatar.
    avatar_->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:%3px;")
                               .arg(pair.tint(brightness).name(), ink.name())
                               .arg(avatarRadius));
    theme.text.titleMedium.withWeight(700).withColour(ink).applyTo(avatar_);
    theme.text.titleMedium.withWeight(700).withColour(ink).applyTo(sampleName_);
    suggest_->setVisible(outlineTouched_);
}

// Colour and title come by value, since a coroutine can outlast references to its caller's
// arguments; the builder below copies them again for the same reason.
QCoro::Task<std::optional<ContactColour>> showContactColourPicker(const QWidget* context, ContactColour colour,
                                                                  QString title) {
    auto showing = veltoSheet<ContactColour>(
        context, [colour, title](QWidget* parent) -> QWidget* { return new ContactColourPicker(colour, title, parent); },
        VeltoSheetOptions{.dragHandle = true, .scrollable = true});
    co_return co_await showing;
}

}  // namespace velto
