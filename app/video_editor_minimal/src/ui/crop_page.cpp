/*
 * Lets the user place a crop box over a playing video and hands the choice back through the
 * navigator. CropView takes mouse and keys, runs them through CropBox, keeps the resulting box and
 * forwards it to CropPainter, an overlay that covers the same rectangle as the video. CropPage
 * reads the box from the view when OK is pressed. OK, "Remove crop" and Cancel end in answer(),
 * which pops the route that open() is waiting on. The player's changed signal drives the rest: it
 * places the picture again and redraws the scrubber and the play button.
 */
#include "video_editor_minimal/src/ui/crop_page.h"

#include "media/src/media_player.h"
#include "media/src/ui/video_controls.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/velto_icons.h"
#include "video_editor_minimal/src/ui/video_edit_colours.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The share of the picture one arrow press covers: the starting box, 0.1 from the left edge,
// reaches that edge after ten presses.
constexpr double keyStep = 0.01;

// The icon needs its own pixmap for the disabled state, because the style sheet recolours just the
// text and the border.
QPushButton* outlinedOnDark(const QString& label, const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    QIcon glyph;
    glyph.addPixmap(VeltoIcons::pixmap(icon, 18, videoEditColours::mark()), QIcon::Normal);
    glyph.addPixmap(VeltoIcons::pixmap(icon, 18, videoEditColours::markWithAlpha(97)), QIcon::Disabled);
    button->setIcon(glyph);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    // HexArgb keeps the alpha in the colour string; the plain name() would drop it and turn the
    // faded colours opaque.
    const auto css = [](const QColor& colour) { return colour.name(QColor::HexArgb); };
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1.5px solid %2;"
                                         " border-radius: 20px; padding: 0 %3px; }"
                                         "QPushButton:disabled { color: %4; border-color: %5; }")
                              .arg(css(videoEditColours::mark()), css(videoEditColours::markWithAlpha(179)))
                              .arg(Theme::of(parent).metrics.spacing.l)
                              .arg(css(videoEditColours::markWithAlpha(97)), css(videoEditColours::markWithAlpha(61))));
    return button;
}

}  // namespace

namespace {

// Around the picture and the buttons: the theme's large spacing.
int marginOf(const QWidget* widget) { return Theme::of(widget).metrics.spacing.l; }

}  // namespace

CropPainter::CropPainter(QRectF box, QWidget* parent) : QWidget(parent), box_(box) {
    // The overlay covers the whole picture, so it lets mouse events through to CropView, which
    // does the hit test and the dragging.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CropPainter::setBox(const QRectF& box) {
    if (box == box_) return;
    box_ = box;
    update();
}

// CropView has the keyboard focus while this widget draws the box, so the view reports focus
// changes here.
void CropPainter::setFocusShown(bool shown) {
    if (shown == focusShown_) return;
    focusShown_ = shown;
    update();
}

void CropPainter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = this->size();
    const QRectF crop(QPointF(box_.left() * size.width(), box_.top() * size.height()),
                      QPointF(box_.right() * size.width(), box_.bottom() * size.height()));
    // With the odd-even rule, a point inside the crop lies in both rectangles and counts as
    // outside the path, so the fill dims just the area around the crop.
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(QPointF(0, 0), size));
    outside.addRect(crop);
    p.fillPath(outside, videoEditColours::dimmed());
    p.setPen(QPen(videoEditColours::mark(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(crop);
    p.setPen(QPen(videoEditColours::mark(), 5, Qt::SolidLine, Qt::SquareCap));
    constexpr double mark = 18;
    // Each corner gets two strokes of 18 pixels that point into the box: from a left corner to the
    // right, from a right corner to the left, and likewise up and down.
    for (const QPointF& corner : {crop.topLeft(), crop.topRight(), crop.bottomLeft(), crop.bottomRight()}) {
        const double across = corner.x() == crop.left() ? mark : -mark;
        const double down = corner.y() == crop.top() ? mark : -mark;
        p.drawLine(corner, corner + QPointF(across, 0));
        p.drawLine(corner, corner + QPointF(0, down));
    }
    if (focusShown_) {
        p.setPen(QPen(videoEditColours::markWithAlpha(120), 1, Qt::DashLine));
        p.drawRect(crop.adjusted(-4, -4, 4, 4));
    }
}

// The video is created before the painter, and later siblings stack on top, so the box is drawn
// over the picture.
CropView::CropView(MediaPlayer* player, VideoShape shape, QRectF box, QWidget* parent)
    : QWidget(parent), video_(new ShapedVideo(player, std::move(shape), this)), painter_(new CropPainter(box, this)),
      box_(box) {
    video_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Crop box"));
    setMinimumHeight(120);
    // The picture's shape is known once the player has opened.
    connect(player, &MediaPlayer::changed, this, &CropView::place);
}

// Computed in fractions of a pixel from the current size and aspect. place() rounds it outwards to
// whole pixels, so the input handlers measure against the video's geometry, which is what is on
// screen.
QRectF CropView::pictureRect() const {
    const int margin = marginOf(this);
    return fitted(QRectF(rect()).adjusted(margin, margin, -margin, -margin), video_->aspect());
}

// Video and painter must share one rectangle: the painter scales the box by its own size, while
// presses and drags are scaled by the video's. If they differed, the grips would not match the
// drawn corners.
void CropView::place() {
    const QRect picture = pictureRect().toAlignedRect();
    if (video_->geometry() != picture) video_->setGeometry(picture);
    if (painter_->geometry() != picture) painter_->setGeometry(picture);
}

void CropView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void CropView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    painter_->setFocusShown(true);
}

void CropView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    painter_->setFocusShown(false);
}

// The view's copy is the one that counts, for the next drag and for OK; the painter's copy serves
// drawing.
void CropView::setBox(const QRectF& box) {
    box_ = box;
    painter_->setBox(box);
}

// The press is shifted into the picture's own coordinates, as gripAt() expects. When it hits
// nothing, grip_ stays empty and the moves that follow are ignored.
void CropView::mousePressEvent(QMouseEvent* event) {
    const QRectF picture = video_->geometry();
    grip_ = CropBox::gripAt(box_, event->position() - picture.topLeft(), picture.size());
    last_ = event->position();
}

void CropView::mouseMoveEvent(QMouseEvent* event) {
    if (!grip_) return;
    // Each move applies the step since the previous event to the box as already clamped. After
    // pulling 50 pixels past the picture's edge, moving back 10 therefore shifts the box by 10 at
    // once.
    setBox(CropBox::dragged(box_, *grip_, event->position() - last_, video_->geometry().size()));
    last_ = event->position();
}

void CropView::mouseReleaseEvent(QMouseEvent*) { grip_.reset(); }

// The step is given in pixels because dragged() divides by the size again: on a picture 800 wide,
// Left is -8 pixels and comes out as -0.01. Keys without a meaning here go to the base class, so a
// parent can still handle them.
void CropView::keyPressEvent(QKeyEvent* event) {
    const QSizeF size = video_->geometry().size();
    QPointF by;
    switch (event->key()) {
    case Qt::Key_Left: by = QPointF(-keyStep * size.width(), 0); break;
    case Qt::Key_Right: by = QPointF(keyStep * size.width(), 0); break;
    case Qt::Key_Up: by = QPointF(0, -keyStep * size.height()); break;
    case Qt::Key_Down: by = QPointF(0, keyStep * size.height()); break;
    default: QWidget::keyPressEvent(event); return;
    }
    const CropGrip grip = event->modifiers() & Qt::ShiftModifier ? CropGrip::bottomRight : CropGrip::move;
    setBox(CropBox::dragged(box_, grip, by, size));
}

// "Remove crop" (while there is one), play or pause, and Cancel.
QHBoxLayout* CropPage::buttonRow(bool cropped) {
    auto* row = new QHBoxLayout;
    const int margin = marginOf(this);
    row->setContentsMargins(margin, 0, margin, margin);
    row->setSpacing(Theme::of(this).metrics.spacing.m);
    remove_ = outlinedOnDark(QStringLiteral("Remove crop"), QStringLiteral("crop_free"), body());
    remove_->setEnabled(cropped);
    // An engaged result with an empty rect means "remove"; Cancel sends nullopt instead, so the
    // caller can tell the two apart.
    connect(remove_, &QPushButton::clicked, this, [this] { answer(CropResult{}); });
    play_ = new QToolButton(body());
    play_->setFixedSize(56, 56);
    play_->setIconSize(QSize(32, 32));
    play_->setCursor(Qt::PointingHandCursor);
    play_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 28px; }")
                             .arg(videoEditColours::mark().name()));
    // The icon is not changed here. It follows the player's changed signal through redrawPlay(),
    // so it shows the player's state and not the click.
    connect(play_, &QToolButton::clicked, this, [this] {
        if (!player_) return;
        if (player_->isPlaying()) player_->pause();
        else player_->play();
    });
    auto* cancel = outlinedOnDark(QStringLiteral("Cancel"), QStringLiteral("close"), body());
    connect(cancel, &QPushButton::clicked, this, [this] { answer(std::nullopt); });
    row->addWidget(remove_, 1);
    row->addWidget(play_);
    row->addWidget(cancel, 1);
    return row;
}

// The order matters near the end: buttonRow() creates play_, which redrawPlay() uses, and the
// scrubber must exist before the handler captures it.
CropPage::CropPage(MediaPlayer* player, VideoShape shape, std::optional<QRectF> start, QWidget* parent)
    : PageFrame({}, parent), player_(player) {
    setFillsHeight(true);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, videoEditColours::backdrop());
    setPalette(black);
    // view_ is assigned further down; the handler reads it when pressed, by which time the
    // constructor has finished.
    auto* ok = new VeltoBarConfirm({.onPressed = [this] {
                                        const QRectF box = view_->box();
                                        answer(CropResult{QRectF(box.topLeft(), box.bottomRight())});
                                    },
                                    .label = QStringLiteral("OK")},
                                   this);
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Crop"), .actions = {ok}}, this));

    // Without an earlier crop the box starts as the middle 80 percent of each side.
    const QRectF box = start ? QRectF(start->topLeft(), start->bottomRight()) : CropBox::initial();
    view_ = new CropView(player, std::move(shape), box, body());
    // The stretch of 1 gives the view the spare height, while the hint, the scrubber and the
    // buttons keep their own.
    bodyLayout()->addWidget(view_, 1);

    auto* hint = new QLabel(QStringLiteral("Drag the box to move it, its corners to size it. Play or drag the line to "
                                           "see it over the whole video."),
                            body());
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    Theme::of(parent).text.bodySmall.withColour(videoEditColours::markWithAlpha(179)).applyTo(hint);
    bodyLayout()->addWidget(hint);

    auto* scrubber = new VideoScrubber(player, true, false, body());
    bodyLayout()->addWidget(scrubber);

    bodyLayout()->addLayout(buttonRow(start.has_value()));

    connect(player, &MediaPlayer::changed, this, [this, scrubber] {
        scrubber->redraw();
        redrawPlay();
    });
    // Gives the button its first icon, tooltip and accessible name without waiting for a signal
    // from the player.
    redrawPlay();
}

// The player is not owned here and may outlive the page or be gone already, hence the check.
// Disconnecting comes before pause(), so a changed signal sent by the pause cannot run the page's
// handler during destruction.
CropPage::~CropPage() {
    if (player_) {
        player_->disconnect(this);
        player_->pause();
    }
}

// A player that has been destroyed counts as paused, so the button then shows "Play".
void CropPage::redrawPlay() {
    const bool playing = player_ && player_->isPlaying();
    const QString tip = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    play_->setIcon(VeltoIcons::pixmap(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"), 32, videoEditColours::backdrop()));
    play_->setToolTip(tip);
    play_->setAccessibleName(tip);
}

// Playback is paused before the route is looked up, so it stops even when there is no route to
// pop. In that case no answer is sent and the page stays. A result travels as a QVariant, which is
// why CropResult is declared as a metatype.
void CropPage::answer(std::optional<CropResult> result) {
    if (player_) player_->pause();
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    if (!route) return;
    navigator->popRoute(route, result ? std::optional<QVariant>(QVariant::fromValue(*result)) : std::nullopt);
}

QCoro::Task<std::optional<CropResult>> CropPage::open(QWidget* context, MediaPlayer* player, VideoShape shape,
                                                      std::optional<QRectF> start) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator the caller gets the same empty answer as after Cancel.
    if (!navigator) co_return std::nullopt;
    // The route's builder holds the player through a QPointer, which becomes null instead of
    // dangling if the player is destroyed before the page is built.
    QPointer<MediaPlayer> shared(player);
    auto route = PageRoute::of([shared, shape, start] { return new CropPage(shared, shape, start); });
    co_return co_await navigator->push<CropResult>(std::move(route));
}

}  // namespace velto
