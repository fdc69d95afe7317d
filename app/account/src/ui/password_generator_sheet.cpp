/*
 * Makes a password from a recipe and keeps the sheet's controls in step with it. Slider, switches
 * and refresh button all lead to change(), the one place that stores the recipe, generates the
 * password and updates the text, the length and the buttons. The constructor builds every control
 * first and calls change() last, because change() uses them without null checks. Accepting closes
 * the sheet with the password as its result, which showPasswordGenerator() hands to its caller.
 */
#include "account/src/ui/password_generator_sheet.h"

#include "account/src/services/clipboard_guard.h"
#include "account/src/ui/account_icon_button.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/friendly_error.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QCursor>
#include <QVBoxLayout>

namespace velto {

PasswordGeneratorSheet::PasswordGeneratorSheet(QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.padding.page);
    column->setSpacing(theme.metrics.spacing.m);
    auto* title = new QLabel(QStringLiteral("Generate a strong password"), this);
    title->setWordWrap(true);
    theme.text.titleLarge.withWeight(700).withColour(s.onSurface).applyTo(title);
    column->addWidget(title);
    // buildCard() also sets shown_, another_ and copy_, so it has to run before the first
    // change().
    column->addWidget(new VeltoCard(buildCard(this), theme.metrics.padding.card, {0, 0, 0, 0}, this));

    addLength(column, theme);

    addKinds(column, theme);
    auto* note = new QLabel(
        QStringLiteral("Letters and numbers that look alike (I, l, 1, O, 0) are left out, so it is easy to read."), this);
    note->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    column->addWidget(note);
    use_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Use this password"), {}, this);
    // Reads password_ at the moment of the click, so the result is the password on show and not
    // the one from when the button was built.
    connect(use_, &QPushButton::clicked, this, [this] { Navigator::close(this, password_); });
    column->addWidget(use_);
    // Last on purpose: it fills the empty password field and length label and sets the slider from
    // the default recipe.
    change(recipe_);
}

// The length, told above its slider.
void PasswordGeneratorSheet::addLength(QVBoxLayout* column, const Theme& theme) {
    length_ = new QLabel(this);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(length_);
    column->addWidget(length_);
    slider_ = new QSlider(Qt::Horizontal, this);
    // The range is set before valueChanged is connected. Raising the minimum can move the slider
    // and emit the signal, which would otherwise call change() while use_ is still null.
    slider_->setRange(PasswordRecipe::kShortest, PasswordRecipe::kLongest);
    slider_->setSingleStep(1);
    // Page keys and clicks on the groove also move one character at a time, instead of the larger
    // jump a slider makes by default.
    slider_->setPageStep(1);
    slider_->setAccessibleName(QStringLiteral("Length"));
    connect(slider_, &QSlider::valueChanged, this, [this](int length) {
        // A value equal to the recipe's length is ignored, so a new password is drawn only when
        // the length really differs.
        if (length != recipe_.length) change(recipe_.copyWith(length));
    });
    // While dragged, the slider says the length it is at.
    connect(slider_, &QSlider::sliderMoved, this, [this](int length) {
        QToolTip::showText(QCursor::pos(), QString::number(length), slider_);
    });
    column->addWidget(slider_);
}

// A switch for each kind of character.
void PasswordGeneratorSheet::addKinds(QVBoxLayout* column, const Theme& theme) {
    // Pairs a label with a pointer to the recipe flag it controls, so one loop and one handler
    // serve all four kinds.
    struct Kind {
        QString label;
        bool PasswordRecipe::*flag;
    };
    // This order is also the index order of classSwitch(): 0 is capitals, 1 small letters, 2
    // numbers and 3 symbols.
    const std::vector<Kind> kinds{{QStringLiteral("Capital letters (A-Z)"), &PasswordRecipe::upper},
                                  {QStringLiteral("Small letters (a-z)"), &PasswordRecipe::lower},
                                  {QStringLiteral("Numbers (2-9)"), &PasswordRecipe::digits},
                                  {QStringLiteral("Symbols (!@#...)"), &PasswordRecipe::symbols}};
    for (const Kind& kind : kinds) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(kind.label, this);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(label);
        row->addWidget(label, 1);
        auto* toggle = new ToggleSwitch(recipe_.*kind.flag, this);
        toggle->setAccessibleName(kind.label);
        // The flag is captured by value because `kind` refers into a local vector that is gone by
        // the time the switch is used.
        connect(toggle, &ToggleSwitch::toggled, this, [this, flag = kind.flag](bool on) {
            // Changes a copy and passes it on, leaving change() as the place where recipe_ is
            // replaced. change() does not write back to the switches, so a recipe set by other
            // means would not move them.
            PasswordRecipe next = recipe_;
            next.*flag = on;
            change(next);
        });
        row->addWidget(toggle);
        switches_.append(toggle);
        column->addLayout(row);
    }
}

QWidget* PasswordGeneratorSheet::buildCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* card = new QWidget(parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    // A long password breaks anywhere rather than widening the sheet.
    shown_ = new QPlainTextEdit(card);
    shown_->setObjectName(QStringLiteral("generatedPassword"));
    shown_->setAccessibleName(QStringLiteral("Generated password"));
    shown_->setReadOnly(true);
    shown_->setFrameShape(QFrame::NoFrame);
    shown_->setWordWrapMode(QTextOption::WrapAnywhere);
    shown_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    shown_->setStyleSheet(QStringLiteral("background: transparent; color: %1").arg(theme.scheme.onSurface.name()));
    QFont mono = theme.text.bodyLarge.fontFor(parent);
    mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    mono.setStyleHint(QFont::Monospace);
    shown_->setFont(mono);
    // Fits the field to its text, as the scroll bars are off and extra lines would be cut. A
    // QPlainTextEdit's document layout gives its height in lines, not pixels, hence the
    // multiplication: 2 lines at a spacing of 20 with a margin of 4 make 2*20 + 2*4 + 4 = 52
    // pixels. qMax keeps room for one line when the text is empty.
    connect(shown_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, shown_,
            [this](const QSizeF& size) {
                const int lines = qMax(1, int(size.height()));
                shown_->setFixedHeight(lines * shown_->fontMetrics().lineSpacing() +
                                       2 * int(shown_->document()->documentMargin()) + 4);
            });
    row->addWidget(shown_, 1);
    another_ = accountIconButton(QStringLiteral("refresh"), QStringLiteral("Another one"), card);
    // Passing the unchanged recipe draws another password of the same shape.
    connect(another_, &QToolButton::clicked, this, [this] { change(recipe_); });
    row->addWidget(another_);
    copy_ = accountIconButton(QStringLiteral("content_copy"), QStringLiteral("Copy"), card);
    connect(copy_, &QToolButton::clicked, this, [this] {
        // Takes the password as it is at the click, so drawing another one meanwhile cannot change
        // what is copied.
        const QString password = password_;
        startOwnedTask(this, QStringLiteral("copy password"), [this, password]() -> QCoro::Task<> {
            auto copying = guarded(this, ClipboardGuard::copy(password));
            co_await copying;
            // The 30 seconds are only words here; nothing in this sheet clears the clipboard, so
            // the text has to follow what ClipboardGuard does.
            NotificationBar::show(this, QStringLiteral("Password copied. Cleared from the clipboard in 30 seconds."));
        });
    });
    row->addWidget(copy_);
    return card;
}

void PasswordGeneratorSheet::change(const PasswordRecipe& recipe) {
    recipe_ = recipe;
    try {
        password_ = generatePassword(recipe_);
    } catch (const std::exception& error) {
        // Without the secure source there is no password to offer, rather than a weak one.
        password_.clear();
        NotificationBar::show(this, friendlyError(error));
    }
    shown_->setPlainText(password_);
    length_->setText(QStringLiteral("Length: %1").arg(recipe_.length));
    {
        // Keeps setValue() from reporting back into change(). A length beyond the range, for
        // example, would be clamped by the slider and announced as a new length, drawing a second
        // password. Signals resume at the end of this block.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(recipe_.length);
    }
    // An empty password means that generating failed, so it can be neither used nor copied. The
    // next successful change() enables both buttons again.
    use_->setEnabled(!password_.isEmpty());
    copy_->setEnabled(!password_.isEmpty());
}

QCoro::Task<std::optional<QString>> showPasswordGenerator(const QWidget* context) {
    // The template argument has to match what the sheet passes to Navigator::close(), a QString.
    auto showing = veltoSheet<QString>(context, [](QWidget* parent) -> QWidget* { return new PasswordGeneratorSheet(parent); },
                                       VeltoSheetOptions{.dragHandle = true, .scrollable = false});
    co_return co_await showing;
}

}  // namespace velto
