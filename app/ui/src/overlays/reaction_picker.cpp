/*
 * Shows the reaction sheet: the chosen emojis as chips on top, a quick row and a scrolling grid to
 * tap, and a field for typing others. The choice itself lives in a ReactionChoice; a tap, a chip's
 * plus or minus, or typed text changes it and then calls changed(), which rebuilds the chips and
 * marks the buttons to match. Send closes the sheet with the counts and Cancel closes it with
 * nothing, and pickVeltoReactions() hands either result to the awaiting caller.
 */
#include "ui/src/overlays/reaction_picker.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/sheet_route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/velto_icons.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

QString points(std::initializer_list<char32_t> list) {
    QString out;
    // Code points above 0xFFFF need two UTF-16 units, which fromUcs4 makes: 0x1F602 becomes 0xD83D
    // 0xDE02. Several points in one call join into one string, as with a trailing variation
    // selector.
    for (char32_t c : list) out += QString::fromUcs4(&c, 1);
    return out;
}

// Emojis in colour: the colour emoji font first, where the text font would draw some in black.
QFont emojiFont(QFont font, int pixelSize) {
    font.setFamilies({"Noto Color Emoji", font.family()});
    font.setPixelSize(pixelSize);
    return font;
}

QToolButton* iconButton(const QString& icon, const QString& label, const QColor& ink, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(VeltoIcons::pixmap(icon, 20, ink));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    // The button shows no words, so the label serves both as its accessible name and as its
    // tooltip.
    button->setAccessibleName(label);
    Tooltip::attach(button, label);
    return button;
}

}  // namespace

const QStringList& ReactionPicker::quickRow() {
    // Emojis are compared as whole strings, so 0x2764 with 0xFE0F and 0x2764 alone would be two
    // different choices.
    static const QStringList row = {points({0x2764, 0xFE0F}), points({0x1F602}), points({0x1F62E}), points({0x1F622}),
                                    points({0x1F44D}),         points({0x1F64F}), points({0x1F525}), points({0x1F389})};
    return row;
}

const QStringList& ReactionPicker::grid() {
    static const QStringList all = [] {
        QStringList out;
        for (char32_t c : {0x1F600, 0x1F603, 0x1F604, 0x1F601, 0x1F606, 0x1F605, 0x1F923, 0x1F60A, 0x1F607, 0x1F642,
                           0x1F609, 0x1F60D, 0x1F970, 0x1F618, 0x1F60B, 0x1F61C, 0x1F92A, 0x1F917, 0x1F914, 0x1F928,
                           0x1F610, 0x1F611, 0x1F644, 0x1F60F, 0x1F62C, 0x1F60C, 0x1F634, 0x1F924, 0x1F637, 0x1F912,
                           0x1F92F, 0x1F973, 0x1F60E, 0x1F913, 0x1F615, 0x1F61F, 0x1F632, 0x1F97A, 0x1F62D, 0x1F631,
                           0x1F624, 0x1F621, 0x1F92C, 0x1F480, 0x1F4A9, 0x1F921, 0x1F47B, 0x1F440, 0x1F44F, 0x1F64C,
                           0x1F44C})
            out << points({c});
        // An entry of two code points does not fit the loops, which make one string from each
        // point, so it is added between them to keep its place. The list comes to 51 + 1 + 12 = 64
        // emojis, eight full rows of eight.
        out << points({0x270C, 0xFE0F});
        for (char32_t c : {0x1F91E, 0x1F91D, 0x1F4AA, 0x1F44E, 0x1F4AF, 0x2705, 0x274C, 0x2B50, 0x2728, 0x1F494,
                           0x1F495, 0x1F339})
            out << points({c});
        return out;
    }();
    return all;
}

// "React", Cancel and Send.
QHBoxLayout* ReactionPicker::header() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    auto* row = new QHBoxLayout;
    auto* title = new QLabel("React", this);
    theme.text.titleLarge.withWeight(700).withColour(s.onSurface).applyTo(title);
    row->addWidget(title, 1);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setFlat(true);
    theme.text.labelLarge.withColour(s.primary).applyTo(cancel);
    // Closing without a value is what lets the caller see a cancel rather than an empty choice.
    connect(cancel, &QPushButton::clicked, this, [this] { Navigator::close(this); });
    row->addWidget(cancel);
    auto* sendButton = new QToolButton(this);
    sendButton->setIcon(VeltoIcons::pixmap("send", 20, s.onPrimary));
    sendButton->setIconSize(QSize(20, 20));
    sendButton->setAccessibleName("Send");
    sendButton->setStyleSheet(QString("QToolButton { background: %1; border-radius: 18px; padding: %2px; }")
                                  .arg(s.primary.name())
                                  .arg(Theme::of(this).metrics.spacing.s));
    Tooltip::attach(sendButton, "Send");
    connect(sendButton, &QToolButton::clicked, this, &ReactionPicker::send);
    row->addWidget(sendButton);
    return row;
}

// Every emoji offered, eight to a row, in a scrolling grid.
QScrollArea* ReactionPicker::emojiGrid() {
    const Theme& theme = Theme::of(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(240);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* gridHost = new QWidget(scroll);
    auto* gridLayout = new QGridLayout(gridHost);
    gridLayout->setSpacing(theme.metrics.spacing.xxs);
    // Index 17 lands in row 17 / 8 = 2, column 17 % 8 = 1, both counted from 0.
    for (int i = 0; i < grid().size(); ++i) gridLayout->addWidget(emojiButton(grid()[i], 22, gridHost), i / 8, i % 8);
    scroll->setWidget(gridHost);
    return scroll;
}

// The order of building matters at the end: changed() needs chosenLayout_ and the emoji buttons,
// so it runs last and draws the starting choice, or the hint when there is none.
ReactionPicker::ReactionPicker(const ReactionCounts& start, QString hint, QWidget* parent)
    : QWidget(parent), choice_(start), hint_(std::move(hint)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme.metrics.padding.page.left(), 0, theme.metrics.padding.page.right(), 0);
    column->setSpacing(theme.metrics.spacing.s);

    column->addLayout(header());

    chosenArea_ = new QWidget(this);
    chosenLayout_ = new QVBoxLayout(chosenArea_);
    chosenLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chosenArea_);

    auto* quick = new QHBoxLayout;
    quick->setSpacing(theme.metrics.spacing.xxs);
    for (const QString& emoji : quickRow()) quick->addWidget(emojiButton(emoji, 24, this));
    column->addLayout(quick);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QString("color: %1;").arg(s.outlineVariant.value_or(s.outline).name()));
    column->addWidget(divider);

    column->addWidget(emojiGrid());

    auto* typedRow = new QHBoxLayout;
    typed_ = new QLineEdit(this);
    typed_->setPlaceholderText("Or type any emoji");
    typed_->setAccessibleName("Or type any emoji");
    typedRow->addWidget(typed_, 1);
    auto* add = iconButton("add", "Add", s.primary, this);
    typedRow->addWidget(add);
    column->addLayout(typedRow);
    // Enter and the Add button share this. The field is cleared only when addTyped() returns true;
    // otherwise the text stays there to be edited.
    auto addTyped = [this] {
        if (choice_.addTyped(typed_->text())) {
            typed_->clear();
            changed();
        }
    };
    connect(typed_, &QLineEdit::returnPressed, this, addTyped);
    connect(add, &QToolButton::clicked, this, addTyped);
    changed();
}

// Makes a button for the quick row or the grid and records it in emojiButtons_, where changed()
// finds it to show whether its emoji is chosen. Tapping an emoji already chosen leaves its count
// alone; the chip's plus raises it.
QWidget* ReactionPicker::emojiButton(const QString& emoji, int size, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(emoji);
    button->setFont(emojiFont(button->font(), size));
    button->setAutoRaise(true);
    // Cells share the width: eight to a row still fit a narrow window.
    button->setMinimumSize(size + 8, size + 8);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName("React " + emoji);
    Tooltip::attach(button, "React " + emoji);
    connect(button, &QToolButton::clicked, this, [this, emoji] {
        choice_.pick(emoji);
        changed();
    });
    emojiButtons_.push_back({emoji, button});
    return button;
}

// Builds one chip for the count as it stands now. Nothing updates a chip later: changed() throws
// the chips away and calls this again, so the count can be read once. The pill has no parent until
// changed() gives it one.
QWidget* ReactionPicker::chip(const QString& emoji) {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    const QColor fill = s.primaryContainer.value_or(s.primary), ink = s.onPrimaryContainer.value_or(s.onPrimary);
    auto* pill = new QFrame;
    pill->setObjectName("reactionChip");
    pill->setStyleSheet(QString("#reactionChip { background: %1; border-radius: 18px; }").arg(fill.name()));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(theme.metrics.spacing.xs, theme.metrics.spacing.xxs, theme.metrics.spacing.xs, theme.metrics.spacing.xxs);
    row->setSpacing(theme.metrics.spacing.xxs);
    const int count = choice_.countOf(emoji);
    // At 1 the next minus removes the emoji, so the button says so with another icon and label.
    auto* minus = iconButton(count == 1 ? "close" : "remove", count == 1 ? "Take it off" : "One fewer", ink, pill);
    connect(minus, &QToolButton::clicked, this, [this, emoji] {
        choice_.minus(emoji);
        changed();
    });
    row->addWidget(minus);
    auto* face = new QLabel(emoji, pill);
    face->setFont(emojiFont(face->font(), 24));
    row->addWidget(face);
    if (count >= 2) {
        auto* number = new QLabel(QString::number(count), pill);
        theme.text.labelLarge.withWeight(700).withColour(ink).applyTo(number);
        row->addWidget(number);
    }
    auto* plus = iconButton("add", "One more", ink, pill);
    // At the ceiling plus() would only clamp back to the same number.
    plus->setEnabled(count < ReactionChoice::maxCount);
    connect(plus, &QToolButton::clicked, this, [this, emoji] {
        choice_.plus(emoji);
        changed();
    });
    row->addWidget(plus);
    return pill;
}

void ReactionPicker::changed() {
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    const QColor muted = s.onSurfaceVariant.value_or(s.onSurface);
    // takeAt() hands over the layout item but not the widget it points to, so both are disposed of
    // here: the item at once, the widget by deleteLater(), because a chip's button may still be
    // sending the click that led here.
    while (QLayoutItem* item = chosenLayout_->takeAt(0)) {
        // Hidden at once: this runs inside a click of one of the chips.
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (choice_.chosen().isEmpty()) {
        auto* hint = new QLabel(hint_, chosenArea_);
        hint->setWordWrap(true);
        theme.text.bodyMedium.withColour(muted).applyTo(hint);
        chosenLayout_->addWidget(hint);
        // A child added to a parent that is already visible starts hidden, so it is shown
        // explicitly.
        hint->show();
    } else {
        auto* chips = new QWidget(chosenArea_);
        auto* flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& emoji : choice_.chosen()) {
            QWidget* c = chip(emoji);
            // The chips widget owns the chip from here, so deleting that one widget in the next
            // round takes its chips along.
            c->setParent(chips);
            flow->addWidget(c);
        }
        chosenLayout_->addWidget(chips);
        auto* more = new QLabel("Tap + for one more.", chosenArea_);
        theme.text.bodySmall.withColour(muted).applyTo(more);
        chosenLayout_->addWidget(more);
        chips->show();
        more->show();
    }
    const QString selectedStyle = QString("QToolButton { background: %1; border-radius: 8px; }")
                                      .arg(s.primaryContainer.value_or(s.primary).name());
    for (auto& [emoji, button] : emojiButtons_) {
        const bool chosen = choice_.isChosen(emoji);
        button->setStyleSheet(chosen ? selectedStyle : QString());
        static_cast<QToolButton*>(button)->setCheckable(true);
        // A click toggles a checkable button before clicked() is sent, so the state is set again
        // from the choice. Tapping a chosen emoji unticks its button, pick() changes nothing, and
        // this ticks it again; a tap refused at the limit of 20 is unticked the same way.
        static_cast<QToolButton*>(button)->setChecked(chosen);
    }
}

// With nothing chosen this still answers, with empty entries, which the caller can tell from the
// none of a cancel.
void ReactionPicker::send() { Navigator::close(this, QVariant::fromValue(choice_.result())); }

QCoro::Task<std::optional<ReactionCounts>> pickVeltoReactions(QWidget* context, ReactionCounts counts, QString hint) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // The counts and the hint are taken by value and copied into the lambda, so neither depends on
    // the caller's variables once the coroutine is suspended.
    std::unique_ptr<Route> sheet = SheetRoute::make([counts, hint] { return new ReactionPicker(counts, hint); }, 0.9);
    co_return co_await navigator->push<ReactionCounts>(std::move(sheet));
}

}  // namespace velto
