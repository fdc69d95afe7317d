/*
 * Shows a picture that is loaded and decoded on demand. Being shown or resized leads to
 * decodeIfNeeded(), which starts at most one decode at a time; load() finds the bytes, and the
 * result moves the state to shown or broken. Painting depends on what is there: the picture first,
 * then the broken sign, then the download ring, with the spinner child covering the rest.
 * KeptPicture stands in front of this for items whose file must be fetched first, and swaps its
 * spinner for the real view once that ends.
 */
#include "media/src/ui/picture_view.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int brokenIconSize = 48;
constexpr int spinnerSize = 36;
// A view that grew by more than this share is decoded again at its new size.
constexpr double regrowShare = 1.25;

QColor quietColour(const QWidget* widget) {
    const ColorScheme& s = Theme::of(widget).scheme;
    return s.onSurfaceVariant.value_or(s.onSurface);
}

}  // namespace

QWidget* viewableImage(const ViewableMedia& item, ImageOptions options, QWidget* parent) {
    if (item.needsPictureFile()) return new KeptPicture(item, options, parent);
    PictureView::Source source;
    if (item.bytes) {
        source.bytes = item.bytes;
    } else if (!item.path) {
        source.url = item.url;
        source.headers = item.headers;
    } else {
        source.path = item.path;
    }
    auto* view = new PictureView(std::move(source), options, parent);
    view->setAccessibleName(item.name);
    return view;
}

PictureView::PictureView(Source source, ImageOptions options, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), options_(options) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
    spinner_ = new BusySpinner(spinnerSize, 3, Theme::of(parent).scheme.primary, this);
    spinner_->resize(spinnerSize, spinnerSize);
}

void PictureView::placeSpinner() {
    // The spinner gives way to the painted ring as soon as the share downloaded is known.
    spinner_->setVisible(state_ == State::loading && !progress_);
    spinner_->move((width() - spinnerSize) / 2, (height() - spinnerSize) / 2);
}

QSize PictureView::sizeHint() const {
    // Scaling fits the 320-pixel box in both directions: 800 by 400 becomes 320 by 160, and so
    // does 100 by 50.
    if (!picture_.isNull()) return picture_.size().scaled(QSize(320, 320), Qt::KeepAspectRatio);
    return QSize(160, 160);
}

void PictureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    decodeIfNeeded();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpinner();
    decodeIfNeeded();
}

void PictureView::setState(State state) {
    state_ = state;
    placeSpinner();
    update();
    emit stateChanged();
}

void PictureView::decodeIfNeeded() {
    // A hidden or empty view has no size worth decoding for, so the work waits for the show or
    // resize event. A broken view is not tried again.
    if (!isVisible() || decoding_ || state_ == State::broken || size().isEmpty()) return;
    // The box is in device pixels, so a 200-pixel view at a ratio of 2 is decoded for 400.
    const QSize box = size() * devicePixelRatioF();
    // A picture decoded for 400 by 300 is decoded again beyond 500 wide or 375 high. Shrinking
    // never triggers it, as the larger picture scales down well.
    const bool grown = decodedFor_.isValid() && (box.width() > decodedFor_.width() * regrowShare ||
                                                 box.height() > decodedFor_.height() * regrowShare);
    // With a cache width the decoded size is fixed by the options, so growth changes nothing.
    if (decodedFor_.isValid() && (!grown || options_.cacheWidth)) return;
    decodedFor_ = box;
    decoding_ = true;
    const PictureBound bound{options_.cacheWidth, box, options_.fit};
    // The picture on screen stays until the new one is ready.
    startOwnedTask(this, QStringLiteral("picture"), [this, bound]() -> QCoro::Task<> {
        std::optional<QImage> decoded;
        try {
            auto reading = guarded(this, load(bound));
            decoded = co_await reading;
        } catch (const std::exception&) {
        }
        decoding_ = false;
        if (decoded) {
            picture_ = std::move(*decoded);
            // A failure after a first success keeps the old picture and its state; the view turns
            // broken just when it has nothing to draw.
            setState(State::shown);
        } else if (picture_.isNull()) {
            setState(State::broken);
        }
    });
}

QCoro::Task<std::optional<QImage>> PictureView::load(PictureBound bound) {
    if (source_.bytes) co_return co_await decodePicture(*source_.bytes, bound);
    if (source_.path) co_return co_await decodePictureFile(*source_.path, bound);
    if (!source_.url) co_return std::nullopt;
    // The encoded download is kept, so decoding again at a larger size needs no second request.
    if (!fetched_) {
        // Named before the await: g++ 12 destroys a temporary inside a co_await expression twice.
        std::function<void(qint64, qint64)> onProgress = guardedCallback(this, [this](qint64 done, qint64 expected) {
            // An unknown total arrives as zero or less and leaves the share unset, which keeps the
            // spinner turning; 256 of 1024 bytes gives 0.25.
            progress_ = expected > 0 ? std::optional<double>(double(done) / double(expected)) : std::nullopt;
            placeSpinner();
            update();
        });
        auto fetching = guarded(this, fetchPicture(*source_.url, source_.headers, std::move(onProgress)));
        fetched_ = co_await fetching;
    }
    co_return co_await decodePicture(*fetched_, bound);
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!picture_.isNull()) {
        // A 200 by 100 picture in a 100 by 100 view is drawn 100 by 50 at y 25 when contained.
        // With cover it is drawn 200 by 100 at x -50, and the clip cuts the sides.
        const QSizeF drawn = QSizeF(picture_.size()).scaled(QSizeF(size()), options_.fit == PictureFit::cover
                                                                                 ? Qt::KeepAspectRatioByExpanding
                                                                                 : Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
        painter.setClipRect(rect());
        painter.drawImage(target, picture_);
        return;
    }
    if (state_ == State::broken) {
        const QRectF box((width() - brokenIconSize) / 2.0, (height() - brokenIconSize) / 2.0, brokenIconSize,
                         brokenIconSize);
        VeltoIcons::paint(painter, box, QStringLiteral("broken_image"), quietColour(this));
        return;
    }
    if (!progress_) return;  // the spinner turns instead
    // A ring that fills with the share downloaded.
    const QRectF ring((width() - spinnerSize) / 2.0, (height() - spinnerSize) / 2.0, spinnerSize, spinnerSize);
    QPen pen(Theme::of(this).scheme.primary, 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The ring
    // therefore starts at the top and a negative span runs clockwise: a share of 0.25 spans -1440.
    // The floor of 0.02 keeps a speck visible at the very start.
    painter.drawArc(ring, 90 * 16, -int(360 * 16 * std::clamp(*progress_, 0.02, 1.0)));
}

KeptPicture::KeptPicture(ViewableMedia item, ImageOptions options, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), options_(options) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BusySpinner(spinnerSize, 3, Theme::of(parent).scheme.primary, this), 0, Qt::AlignCenter);
}

void KeptPicture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again when a page is hidden and returns, and the loader must not run twice.
    if (asked_) return;
    asked_ = true;
    startOwnedTask(this, QStringLiteral("picture file"), [this]() -> QCoro::Task<> {
        std::optional<QString> answer;
        try {
            auto fetching = guarded(this, item_.pictureFile());
            answer = co_await fetching;
        } catch (const std::exception&) {
        }
        resolved_ = item_.read(answer);
        // The spinner is the layout's sole item. Taking it out passes the item to us, and the item
        // does not own its widget, so both are deleted.
        QLayoutItem* spinner = layout()->takeAt(0);
        delete spinner->widget();
        delete spinner;
        layout()->addWidget(viewableImage(*resolved_, options_, this));
    });
}

}  // namespace velto
