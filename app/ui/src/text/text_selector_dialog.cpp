/*
 * Shows a text in a modal dialog where a trackpad moves the caret through a read-only field. The
 * text and its selection live in one TextController, which is bound to the QPlainTextEdit and also
 * handed to the trackpad, so both work on the same selection. showTextSelector() pushes a route
 * that builds the dialog and waits for that push to finish. Copying and the Close button both end
 * in close(), which goes through the Navigator.
 */
#include "ui/src/text/text_selector_dialog.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/modal_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/rounded_surface.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/text/velto_select_text_icon.h"
#include "ui/src/text/velto_trackpad.h"
#include "toolkit/src/ui/flush_layouts.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The dialog stands 12 from the window's edges, as wide as that allows and 85 percent of the
// window's height high: the trackpad needs the room.
class TextSelectorRoute : public ModalRoute {
public:
    explicit TextSelectorRoute(ContentBuilder content) : ModalRoute(std::move(content), true, FixedRoles::scrim) {}

protected:
    QWidget* frame(QWidget* content, QWidget* barrier) override {
        const Theme& theme = Theme::of(barrier);
        auto* surface = new RoundedSurface(theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface),
                                           theme.components.dialogRadius);
        auto* layout = new QVBoxLayout(surface);
        layout->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.s);
        // Adding the content to the layout makes it a child of the surface, so the two are
        // destroyed together.
        layout->addWidget(content);
        return surface;
    }
    // In an area 400 wide and 800 high the inside is 376 by 776, the height is min(776, 680) = 680
    // and the top lies 60 down. Below a height of 160 the 12 pixel margins become the tighter
    // limit: at 100 the dialog is 76 high, not 85.
    QRect placeContent(const QRect& area, QWidget*) const override {
        const QRect inside = area.adjusted(12, 12, -12, -12);
        const int height = qMin(inside.height(), int(area.height() * 0.85));
        return QRect(inside.left(), area.top() + (area.height() - height) / 2, inside.width(), height);
    }
};

}  // namespace

TextSelectorDialog::TextSelectorDialog(const QString& text, QWidget* parent)
    : QWidget(parent), controller_(new TextController(text, this)) {
    // Gives the caret a valid place at the start of the text; TrackpadEditor::caret() takes an
    // invalid selection to mean the end.
    controller_->setSelection(TextSelection::collapsed(0));
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.m);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(theme.metrics.spacing.s);
    titleRow->addWidget(new VeltoSelectTextIcon(false, 32, theme.scheme.primary, this));
    auto* title = new QLabel("Select text", this);
    theme.text.titleLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(title);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    field_ = new QPlainTextEdit(this);
    // Must come before the interaction flags are set: setReadOnly() replaces those flags with its
    // own choice, which would let the mouse select again.
    field_->setReadOnly(true);
    // Only the trackpad moves the caret: touches on the text neither select nor bring a keyboard.
    field_->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    field_->setCursorWidth(4);
    field_->setAccessibleName("Text to select");
    theme.text.bodyLarge.applyTo(field_);
    PlainTextBinding::bind(controller_, field_);
    column->addWidget(field_, 1);

    trackpad_ = new VeltoTrackpad(controller_, field_, {.readOnly = true, .onCopied = [this] { close(); }, .padSize = 210},
                                  this);
    column->addWidget(trackpad_);

    auto* closeButton = new QPushButton("Close", this);
    closeButton->setFlat(true);
    closeButton->setAccessibleName("Close");
    theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(closeButton);
    connect(closeButton, &QPushButton::clicked, this, &TextSelectorDialog::close);
    column->addWidget(closeButton, 0, Qt::AlignRight);
}

void TextSelectorDialog::close() { Navigator::close(this); }

// The text is taken by value because a coroutine keeps its parameters across the wait, while a
// reference could outlive the caller's string. Without a navigator above the context it ends at
// once and shows nothing.
QCoro::Task<> showTextSelector(QWidget* context, QString text) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto route = std::make_unique<TextSelectorRoute>([text] { return new TextSelectorDialog(text); });
    co_await navigator->push(std::move(route));
}

}  // namespace velto
