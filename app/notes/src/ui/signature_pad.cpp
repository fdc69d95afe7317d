/*
 * Turns mouse strokes into a signature picture and hands it to whoever awaits askSignature. The
 * box collects the points in its own coordinates and signals when strokes start or go, and the
 * page answers by switching its bar actions on or off. Screen and picture share one drawing
 * routine, SignatureInk::paint, so both show the same curves; only the transform differs. The
 * chosen ink is held twice, by the box for the screen and by the page for the picture, and
 * chooseInk keeps the two equal. Accepting closes the page with the PNG bytes, which resumes the
 * waiting coroutine; Escape closes it without a value.
 */
#include "notes/src/ui/signature_pad.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/velto_colours.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QApplication>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

// The order matters: inkRow matches its names to these by index, and the first entry is the
// starting ink of both the box and the page.
const std::array<QColor, 3> SignatureInk::inks = {QColor(0x0B, 0x1F, 0x5C), QColor(Qt::black), QColor(0x15, 0x65, 0xC0)};

namespace {

const QString noInk = QStringLiteral("Sign in the box first.");

// One ink to choose: a circle 30 across, ringed when chosen.
class InkSwatch : public QRadioButton {
public:
    InkSwatch(QColor ink, const QString& name, QWidget* parent) : QRadioButton(parent), ink_(ink) {
        setFixedSize(30, 30);
        setToolTip(QStringLiteral("This ink colour"));
        setAccessibleName(name);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QColor ink() const { return ink_; }

protected:
    // The whole square takes the click; a plain radio button answers only on its indicator and
    // label, which paintEvent does not draw.
    bool hitButton(const QPoint& at) const override { return rect().contains(at); }
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& scheme = Theme::of(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double ring = isChecked() ? 3 : 1;
        painter.setPen(QPen(isChecked() ? scheme.primary : scheme.outline, ring));
        painter.setBrush(ink_);
        // A pen is centred on its path, so the ellipse is pulled in by half the ring to stay
        // inside the widget: with a ring of 3 it runs from 1.5 to 28.5.
        painter.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        if (hasFocus()) {
            painter.setPen(QPen(scheme.primary, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QColor ink_;
};

}  // namespace

bool SignatureInk::hasInk(const QList<QPolygonF>& strokes) {
    return std::any_of(strokes.begin(), strokes.end(), [](const QPolygonF& stroke) { return !stroke.isEmpty(); });
}

// Draws in the coordinates of the points; a caller that wants another size or place sets the
// painter's transform first, as render does. The outer save and restore give the caller back its
// own pen, brush and hints.
void SignatureInk::paint(QPainter& painter, const QList<QPolygonF>& strokes, const QColor& ink) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& stroke : strokes) {
        if (stroke.isEmpty()) continue;
        // A press without a drag holds one point, which gives a path of no length; it becomes a
        // filled dot as wide as the line, 3.2 across.
        if (stroke.size() == 1) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(stroke.first(), width / 2, width / 2);
            painter.restore();
            continue;
        }
        // Each inner point bends the line towards it; the curve passes the midpoints between them.
        QPainterPath path(stroke.first());
        // With (0,0), (10,0), (10,10) this runs once, curving to (10,5) with (10,0) as control
        // point, and lineTo then goes on to (10,10). With two points it does not run and the
        // stroke is one straight line.
        for (qsizetype i = 1; i + 1 < stroke.size(); ++i)
            path.quadTo(stroke[i], (stroke[i] + stroke[i + 1]) / 2);
        path.lineTo(stroke.last());
        // A brush left set by the caller would fill the area between an open stroke and its chord.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

QByteArray SignatureInk::render(const QList<QPolygonF>& strokes, const QColor& ink) {
    QRectF bounds;
    const double half = width;  // the square of side 2 × width around each point
    // Each point is widened to a square because a union ignores a rectangle of no size, so a lone
    // dot would otherwise leave the bounds empty.
    for (const QPolygonF& stroke : strokes)
        for (const QPointF& point : stroke) bounds |= QRectF(point.x() - half, point.y() - half, 2 * half, 2 * half);
    bounds.adjust(-2 * width, -2 * width, 2 * width, 2 * width);
    // Rounded up so that no part of a pixel is cut off. A single point gives a square of 6.4, the
    // margin makes it 19.2, and three times that is 57.6, so the picture is 58 by 58.
    QImage picture(int(std::ceil(bounds.width() * pictureScale)), int(std::ceil(bounds.height() * pictureScale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is written out.
        QPainter painter(&picture);
        painter.scale(pictureScale, pictureScale);
        // Set after the scale, so the shift is in stroke units: the top left of the bounds lands
        // on pixel (0,0) and everything else at three times its distance from there.
        painter.translate(-bounds.topLeft());
        paint(painter, strokes, ink);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(picture);
    return png;
}

SignatureBox::SignatureBox(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Signature box"));
    setAccessibleDescription(QStringLiteral("Draw your signature here with a mouse, a pen or a finger."));
    setCursor(Qt::CrossCursor);
    setMinimumHeight(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without touch events of its own the box gets a finger's touch as mouse events from Qt, so
    // the mouse handlers below serve fingers too.
    setAttribute(Qt::WA_AcceptTouchEvents, false);
}

void SignatureBox::setInk(const QColor& ink) {
    ink_ = ink;
    update();
}

void SignatureBox::undo() {
    if (strokes_.isEmpty()) return;
    strokes_.removeLast();
    update();
    emit strokesChanged();
}

void SignatureBox::clear() {
    strokes_.clear();
    update();
    emit strokesChanged();
}

void SignatureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 16, 16);
    // White in a dark theme too: the ink is dark.
    painter.fillPath(rounded, Qt::white);
    // Cuts strokes at the rounded edge on screen only; points outside the box stay in the list,
    // and render sets no clip.
    painter.setClipPath(rounded);
    // The signing line lies 70% of the way down, at 112 in a box 160 high; the cross stands 4
    // above it.
    const double lineY = height() - height() * 0.3;
    QColor line(Qt::black);
    line.setAlphaF(0.25);
    painter.fillRect(QRectF(24, lineY, width() - 48, 1), line);
    QColor cross(Qt::black);
    cross.setAlphaF(0.35);
    painter.setPen(cross);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRectF(24, 0, 40, lineY - 4), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("\u2715"));
    SignatureInk::paint(painter, strokes_, ink_);
    // The clip edge runs along the middle of the outline, so with clipping on half of the line
    // would be lost.
    painter.setClipping(false);
    painter.setPen(QPen(Theme::of(this).scheme.outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded);
}

void SignatureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The stroke starts with its first point already in it, so a stroke in the list is not empty
    // and undo takes back one press at a time.
    strokes_.append(QPolygonF{event->position()});
    update();
    emit strokesChanged();
}

void SignatureBox::mouseMoveEvent(QMouseEvent* event) {
    // The list can be empty in mid-drag, after clear, and last() needs an entry.
    if (!(event->buttons() & Qt::LeftButton) || strokes_.isEmpty()) return;
    // No strokesChanged here: the page only asks whether there are strokes, which a further point
    // does not change.
    strokes_.last().append(event->position());
    update();
}

QCoro::Task<std::optional<QByteArray>> askSignature(const QWidget* context) {
    // The route gets a function that makes the page, not a finished page.
    auto route = PageRoute::of([] { return new SignaturePage; });
    route->setFullScreenDialog(true);
    co_return co_await Navigator::of(context)->push<QByteArray>(std::move(route));
}

SignaturePage::SignaturePage(QWidget* parent) : PageFrame(QString(), parent) {
    const Theme& theme = Theme::of(parent);
    // These actions are made before the box; their lambdas read box_ only when triggered, by which
    // time it is set.
    undo_ = new BarAction(QStringLiteral("undo"), QStringLiteral("Take back the last stroke"), [this] { box_->undo(); });
    clear_ = new BarAction(QStringLiteral("cleaning_services"), QStringLiteral("Clear"), [this] { box_->clear(); });
    acceptAction_ = new BarAction(QStringLiteral("check"), QStringLiteral("Accept this signature"), [this] { accept(); });
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Your signature"), .actions = {undo_, clear_, acceptAction_}}, this));
    setFillsHeight(true);
    const int margin = theme.metrics.spacing.l;
    bodyLayout()->setContentsMargins(margin, margin, margin, margin);
    bodyLayout()->setSpacing(0);

    auto* caption = new QLabel(QStringLiteral("Sign in the box with your finger, a mouse or a pen."), body());
    caption->setWordWrap(true);
    VeltoText::captionOf(this).applyTo(caption);
    bodyLayout()->addWidget(caption);
    bodyLayout()->addSpacing(theme.metrics.spacing.s);
    box_ = new SignatureBox(body());
    box_->setFocusPolicy(Qt::StrongFocus);
    bodyLayout()->addWidget(box_, 1);
    bodyLayout()->addSpacing(theme.metrics.spacing.m);
    bodyLayout()->addWidget(inkRow());

    connect(box_, &SignatureBox::strokesChanged, this, &SignaturePage::follow);
    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The keys work only while the focus is on the page or inside it, which is why showEvent moves
    // the focus there.
    leave->setContext(Qt::WidgetWithChildrenShortcut);
    connect(leave, &QShortcut::activated, this, [this] { Navigator::close(this); });
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(key), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, &SignaturePage::accept);
    }
    // Needs the box and all three actions; it leaves them disabled, as nothing is drawn yet.
    follow();
}

QWidget* SignaturePage::inkRow() {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(body());
    QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.s);

    auto* inks = new QWidget(row);
    QHBoxLayout* inkLayout = flushRow(inks, theme.metrics.spacing.s);
    auto* label = new QLabel(QStringLiteral("Ink"), inks);
    VeltoText::captionOf(this).applyTo(label);
    inkLayout->addWidget(label);
    auto* group = new QButtonGroup(inks);
    const std::array<QString, 3> names = {QStringLiteral("Dark navy"), QStringLiteral("Black"), QStringLiteral("Blue")};
    for (size_t i = 0; i < SignatureInk::inks.size(); ++i) {
        auto* swatch = new InkSwatch(SignatureInk::inks[i], names[i], inks);
        group->addButton(swatch);
        // Checked before the connection is made, so building the row does not call chooseInk; the
        // first ink is already the default in page and box.
        swatch->setChecked(i == 0);
        connect(swatch, &QAbstractButton::toggled, this, [this, swatch](bool on) {
            // A change of ink toggles two swatches, one off and one on; only the one switched on
            // counts.
            if (on) chooseInk(swatch->ink());
        });
        inkLayout->addWidget(swatch);
    }
    inkLayout->addStretch();
    layout->addWidget(inks, 1);

    auto* accept = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Accept"), QStringLiteral("check"), row);
    accept->setDefault(true);
    accept->setAutoDefault(true);
    connect(accept, &QPushButton::clicked, this, &SignaturePage::accept);
    layout->addWidget(accept, 1);
    return row;
}

void SignaturePage::chooseInk(const QColor& ink) {
    ink_ = ink;
    box_->setInk(ink);
}

void SignaturePage::follow() {
    const bool drawn = !box_->strokes().isEmpty();
    for (BarAction* action : {undo_, clear_, acceptAction_}) action->setEnabled(drawn);
}

void SignaturePage::accept() {
    // The Accept button and the Enter keys stay active with an empty box, unlike the bar action,
    // so the check has to be made here.
    if (!SignatureInk::hasInk(box_->strokes())) {
        NotificationBar::show(this, noInk);
        return;
    }
    Navigator::close(this, QVariant(SignatureInk::render(box_->strokes(), ink_)));
}

void SignaturePage::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    // Escape and the page's keys reach it from the start.
    if (!isAncestorOf(QApplication::focusWidget())) box_->setFocus();
}

}  // namespace velto
