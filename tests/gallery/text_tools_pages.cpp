// The kit's text tools and special overlays: the trackpad, the magnifier, the text menu and the
// select-text dialog, the hints tour over a sample page, the selfie frame, the reaction picker,
// the overlay-text sheet and the colour controls.
#include "gallery.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/overlays/overlay_text_sheet.h"
#include "ui/src/overlays/reaction_picker.h"
#include "ui/src/overlays/velto_colour_sliders.h"
#include "ui/src/overlays/velto_hints.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/page_frame.h"
#include "ui/src/text/double_tap_text_menu.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/text/text_selector_dialog.h"
#include "ui/src/text/velto_hold_loupe.h"
#include "ui/src/text/velto_select_text_icon.h"
#include "ui/src/text/velto_text_history.h"
#include "ui/src/text/velto_trackpad.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWindow>
#include <QVBoxLayout>
#include <chrono>

using namespace velto;

namespace {

// The trackpad page selects part of this text by position, so a change to its opening words moves
// that selection.
const QString sampleText = "See you at the station at six. Bring the map and the big umbrella, it looks like rain.";

QLabel* words(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    const Theme& theme = Theme::of(parent);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(label);
    return label;
}

// One controller ties the page together: the history, the field and the trackpad all work on it,
// so a selection made on the trackpad is the one the field shows.
QWidget* trackpadPage(QWidget* host) {
    auto* page = new PageFrame("Reply", host);
    auto* controller = new TextController(sampleText, page);
    // Positions 11 and 22 are start and end, which covers "the station".
    controller->setSelection({11, 22});
    auto* history = new VeltoTextHistory(page);
    // Attached after the sample text and selection are set, so the history begins from the
    // prepared state.
    history->attach(controller);
    auto* field = new QPlainTextEdit(page->body());
    field->setAccessibleName("Reply");
    field->setFixedHeight(120);
    PlainTextBinding::bind(controller, field);
    page->bodyLayout()->addWidget(field);
    page->bodyLayout()->addWidget(
        new VeltoTrackpad(controller, field, {.history = history, .onKeyboard = [] {}}, page->body()));
    return page;
}

QWidget* magnifierPage(QWidget* host) {
    auto* page = new PageFrame("Notes", host);
    auto* field = new QLineEdit("Hold a finger on these words", page->body());
    field->setAccessibleName("Note title");
    page->bodyLayout()->addWidget(field);
    page->bodyLayout()->addWidget(words(page->body(), sampleText));
    page->bodyLayout()->addStretch();
    // The loupe wraps the whole page and is what the builder returns, so holdFinger() receives the
    // loupe and looks for the field inside it. The 500 matches the time by which holdFinger()
    // moves the clock; change them together.
    return new VeltoHoldLoupe(page, 500, host);
}

// A finger resting on the note's title until the lenses show.
void holdFinger(QWidget* loupe) {
    // The device is static because events refer to it by pointer, and Qt may still hold on to it
    // after this function has returned.
    static QPointingDevice touch("gallery touch screen", 1000, QInputDevice::DeviceType::TouchScreen,
                                 QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    auto* field = loupe->findChild<QLineEdit*>();
    field->setFocus();
    // QLineEdit takes a start and a length: six characters from position 7 are "finger".
    field->setSelection(7, 6);
    // A point 60 pixels from the field's left edge and halfway down, converted to window
    // coordinates because the event goes to the window.
    const QPointF at = field->mapTo(loupe->window(), QPointF(60, field->height() / 2.0));
    QEventPoint point(0, QEventPoint::Pressed, at, loupe->window()->mapToGlobal(at));
    QTouchEvent down(QEvent::TouchBegin, &touch, Qt::NoModifier, {point});
    // Sent to the native window and not to the field, so the touch takes Qt's usual way through
    // the widgets. The page must therefore be in a shown window. No release follows, which leaves
    // the finger resting.
    QApplication::sendEvent(loupe->window()->windowHandle(), &down);
    // Lets the hold time pass without real waiting. This step needs the virtual clock to be
    // running, as there is no fallback to real time.
    VirtualTime::current()->advance(std::chrono::milliseconds(500));
}

QWidget* miraWordsPage(QWidget* host) {
    auto* page = new PageFrame("Mira", host);
    page->bodyLayout()->addWidget(words(page->body(), sampleText));
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* textMenuPage(QWidget* host) {
    auto* page = new PageFrame("Reply", host);
    auto* field = new QLineEdit("Bring the big umbrella", page->body());
    field->setAccessibleName("Reply");
    // The attachment gives the field its double-tap behaviour; the step below calls open()
    // directly and so needs no simulated taps.
    DoubleTapTextMenu::attach(field);
    page->bodyLayout()->addWidget(field);
    page->bodyLayout()->addStretch();
    return page;
}

void openTextMenu(QWidget* page) {
    auto* field = page->findChild<QLineEdit*>();
    field->setFocus();
    // Three characters from position 10 are "big", so the menu opens over a field with a
    // selection.
    field->setSelection(10, 3);
    // The menu is placed in screen coordinates, at the field's lower edge and 90 pixels in, so it
    // leaves the selected word visible.
    DoubleTapTextMenu::open(field, field->mapToGlobal(QPoint(90, field->height())));
}

// A page with tooltips: a bar of buttons, a field, and a row along the bottom.
QWidget* hintsSample(QWidget* host) {
    auto* page = new PageFrame("Chat with Mira", host);
    auto* bar = new QHBoxLayout;
    // Every button gets its tip here, so none of the five is without one. The lambda captures by
    // reference, which is fine because it is used only inside this function.
    auto tipped = [&](const QString& label, const QString& tip) {
        auto* b = new VeltoButton(VeltoButton::Kind::outlined, label, {}, page->body());
        Tooltip::attach(b, tip);
        return b;
    };
    bar->addWidget(tipped("Call", "Start a voice call"));
    bar->addWidget(tipped("Video", "Start a video call"));
    bar->addStretch();
    bar->addWidget(tipped("Pins", "Messages pinned in this chat"));
    page->bodyLayout()->addLayout(bar);
    page->bodyLayout()->addWidget(words(page->body(), sampleText));
    page->bodyLayout()->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(tipped("Attach", "Send a picture, a video or a file"));
    bottom->addStretch();
    bottom->addWidget(tipped("Send", "Send the message"));
    page->bodyLayout()->addLayout(bottom);
    return page;
}

void startTour(QWidget* page) {
    // The tour is awaited in a task tied to the page, so this step returns while the tour is still
    // open.
    startOwnedTask(page, "gallery hints", [page]() -> QCoro::Task<> { co_await VeltoHints::show(page); });
}

QWidget* selfiePage(QWidget* host) {
    // A plain label plays the camera picture, so the page needs no camera and looks the same on
    // every machine.
    auto* camera = new QLabel("The camera picture");
    camera->setAlignment(Qt::AlignCenter);
    camera->setStyleSheet("background: #37474F; color: white;");
    camera->setAccessibleName("Camera");
    return new VeltoSelfieFrame(camera, true, std::nullopt, host);
}

QWidget* coloursPage(QWidget* host) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    // The hue is in degrees, while saturation and lightness are fractions from 0 to 1; this is a
    // purple of medium lightness.
    auto* sliders = new VeltoColourSliders(HslColour{286, 0.65, 0.45}, {}, page);
    column->addWidget(sliders);
    auto* row = new QHBoxLayout;
    // Plum and Sun are both chosen, one dark and one light, so the mark can be judged on either.
    // Sea has a ring without being chosen, and Ringed has both. QColor built from such a number
    // ignores the leading FF and is opaque.
    row->addWidget(new VeltoColourSwatch({.label = "Plum", .colour = QColor(0xFF8E24AA), .chosen = true, .size = 44}, page));
    row->addWidget(new VeltoColourSwatch({.label = "Sun", .colour = QColor(0xFFFDD835), .chosen = true, .size = 44}, page));
    row->addWidget(new VeltoColourSwatch({.label = "Sea", .colour = QColor(0xFF1E88E5), .ring = QColor(0xFFFB8C00), .size = 44}, page));
    row->addWidget(new VeltoColourSwatch({.label = "Ringed", .colour = QColor(0xFF43A047), .chosen = true,
                                          .ring = QColor(0xFFFFFFFF), .size = 56}, page));
    // The last two have no colour set, once unchosen and once chosen, to show the swatch in its
    // colourless form.
    row->addWidget(new VeltoColourSwatch({.label = "Any colour", .size = 36}, page));
    row->addWidget(new VeltoColourSwatch({.label = "Chosen none", .chosen = true, .size = 36}, page));
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    return page;
}

QWidget* iconsPage(QWidget* host) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    const QColor primary = Theme::of(host).scheme.primary;
    // Two rows, one for each value of the flag, with the same five sizes from 16 to 96, so the
    // variants can be compared column by column.
    for (bool all : {false, true}) {
        auto* row = new QHBoxLayout;
        for (double size : {16.0, 24.0, 32.0, 48.0, 96.0}) row->addWidget(new VeltoSelectTextIcon(all, size, primary, page));
        row->addStretch();
        column->addLayout(row);
    }
    column->addStretch();
    return page;
}

}  // namespace

[[maybe_unused]] const bool textToolsPages = gallery::addPages("text_tools", {
    {"trackpad", trackpadPage, gallery::windowHeight},
    {"magnifier", magnifierPage, gallery::windowHeight, holdFinger},
    {"text-menu", textMenuPage, gallery::windowHeight, openTextMenu},
    {"select-text-dialog", miraWordsPage, gallery::windowHeight,
     [](QWidget* page) {
         // The dialog gets the same text as the page behind it, as if the message there had been
         // picked.
         startOwnedTask(page, "gallery selector", [page]() -> QCoro::Task<> { co_await showTextSelector(page, sampleText); });
     }},
    {"select-text-icons", iconsPage},
    {"hints-tour", hintsSample, gallery::windowHeight, startTour},
    {"selfie-frame", selfiePage, gallery::windowHeight},
    {"reaction-picker", miraWordsPage, gallery::windowHeight,
     [](QWidget* page) {
         // U+FE0F after the heart asks for its coloured emoji form; without it some fonts draw a
         // plain text symbol.
         const ReactionCounts start{{{QString::fromUtf8("\U0001F525"), 3}, {QString::fromUtf8("\u2764\uFE0F"), 1}}};
         // The counts are captured by value because the picker stays open after this step's local
         // variables are gone.
         startOwnedTask(page, "gallery reactions", [page, start]() -> QCoro::Task<> {
             co_await pickVeltoReactions(page, start);
         });
     }},
    {"overlay-text-sheet", miraWordsPage, gallery::windowHeight,
     [](QWidget* page) {
         startOwnedTask(page, "gallery text", [page]() -> QCoro::Task<> {
             // Declared inside the coroutine, so it lives in the coroutine's frame for as long as
             // the sheet is awaited.
             const TextChoice start{"Happy birthday!", QColor(0xFFFDD835), true, 1.2};
             co_await askForText(page, start);
         });
     }},
    {"colour-sliders", coloursPage},
});
