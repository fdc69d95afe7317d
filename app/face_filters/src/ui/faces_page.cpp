/*
 * Runs the faces page from opening a photo to handing back a result. The constructor builds the
 * widgets and starts find, which fills picture_ and calls refresh to bring the status, tray, photo
 * area and bar into line. Tray changes go through setLook to the tray and the photo area, and the
 * bar's button calls done, which either encodes a new picture through save or closes with the
 * original bytes. editFaces wraps this as a route that returns a FacesResult, so
 * registerFacesPages has to run before it, and the photo editor reaches it through a hook.
 */
#include "face_filters/src/ui/faces_page.h"

#include "face_filters/src/ui/face_filter_tray.h"
#include "photo_editor/src/photo_editor_faces.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/velto_colours.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

constexpr int spinnerSize = 40;

// Travels to the page inside a QVariant as a shared pointer, so the route can tell missing
// arguments from an empty photo.
struct FacesArguments {
    QByteArray bytes;
    FaceLook look;
};

// Decodes on a worker thread to keep the window responsive. The bytes are moved into the worker's
// function, which then needs nothing from the caller. Bytes that can't be read give a null image,
// and the photo area paints nothing for that.
QCoro::Task<QImage> decodeUpright(QByteArray bytes) {
    QFuture<QImage> decoding = QtConcurrent::run([bytes = std::move(bytes)] {
        QBuffer source;
        source.setData(bytes);
        source.open(QIODevice::ReadOnly);
        QImageReader reader(&source);
        // Applies the orientation stored in the photo, without which many phone pictures would lie
        // on their side.
        reader.setAutoTransform(true);
        return reader.read();
    });
    co_return co_await decoding;
}

}  // namespace

// The photo area: a spinner while looking, then the photo fitted inside, or the picture with the
// look at its own pixel size, its corners rounded, scaled as a whole to fit.
class FacesPhoto : public QWidget {
public:
    explicit FacesPhoto(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        spinner_ = new BusySpinner(spinnerSize, 4, Theme::of(parent).scheme.primary, this);
    }

    void setLooking(bool looking) {
        spinner_->setVisible(looking);
        update();
    }
    void setPhoto(QImage photo) {
        photo_ = std::move(photo);
        update();
    }
    // Takes a borrowed pointer: the page owns the picture and must keep it in place while it is
    // shown here. The rendered image is dropped when the look differs or there is no picture;
    // otherwise it is kept, so a repeated call from refresh costs no new rendering.
    void setPicture(const FacePicture* picture, const FaceLook& look) {
        picture_ = picture;
        if (!picture_ || !drawnLook_ || !(*drawnLook_ == look)) {
            drawn_ = QImage();
            drawnLook_.reset();
        }
        look_ = look;
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture comes before the plain photo, which find supplies just for the case where no
        // picture could be opened.
        if (picture_) {
            paintPicture(painter);
        } else if (!photo_.isNull()) {
            painter.drawImage(fitted(QSizeF(photo_.size())), photo_);
        }
    }

private:
    QRectF fitted(QSizeF size) const {
        // Scales up as well as down. A 4000 x 3000 photo in a 400 x 400 area becomes 400 x 300 and
        // starts 50 pixels from the top.
        const QSizeF shown = size.scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
        return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    }

    void paintPicture(QPainter& painter) {
        // Rendering waits for a paint, so several look changes between two paints cost one
        // rendering, and a resize merely rescales the stored image.
        if (!drawnLook_) {
            const QSizeF size = picture_->size();
            drawn_ = QImage(size.toSize(), QImage::Format_ARGB32_Premultiplied);
            drawn_.fill(Qt::transparent);
            QPainter canvas(&drawn_);
            canvas.setRenderHint(QPainter::Antialiasing);
            // In proportion to the shorter side, so corners look alike at any resolution: 3000 x
            // 4000 gives a radius of about 133 pixels, which shrinks to 16 once the shorter side
            // is shown at 360.
            const double radius = std::min(size.width(), size.height()) * 16 / 360;
            QPainterPath corners;
            corners.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
            canvas.setClipPath(corners);
            picture_->paint(canvas, look_);
            // Marks the stored image as current. The end of this block also closes the canvas
            // painter before the image is drawn from.
            drawnLook_ = look_;
        }
        painter.drawImage(fitted(QSizeF(drawn_.size())), drawn_);
    }

    BusySpinner* spinner_;
    QImage photo_;
    const FacePicture* picture_ = nullptr;
    FaceLook look_;
    QImage drawn_;
    // The look that drawn_ shows; empty means it has to be rendered again.
    std::optional<FaceLook> drawnLook_;
};

QString facesStatus(bool looking, std::optional<qsizetype> faces) {
    if (looking) return QStringLiteral("Looking for faces…");
    // No picture and a picture without faces read the same to the user.
    if (!faces || *faces == 0) return QStringLiteral("No face found in this photo");
    const QString found = QStringLiteral(" found · the same filters as the camera");
    if (*faces == 1) return QStringLiteral("1 face") + found;
    return QString::number(*faces) + QStringLiteral(" faces") + found;
}

FacesPage::FacesPage(QByteArray bytes, FaceLook look, Opener open, QWidget* parent)
    : PageFrame({}, parent), bytes_(std::move(bytes)), look_(std::move(look)) {
    setFillsHeight(true);
    // Needs just the looking_ and saving_ flags, so it can run before the other widgets exist;
    // refresh can't, as it uses photo_, status_ and tray_.
    buildBar();
    photo_ = new FacesPhoto(body());
    bodyLayout()->addWidget(photo_, 1);
    status_ = new QLabel(body());
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    VeltoText::body(parent).applyTo(status_);
    bodyLayout()->addWidget(status_);
    tray_ = new FaceFilterTray(look_, guardedCallback(this, [this](const FaceLook& changed) { setLook(changed); }), body());
    bodyLayout()->addWidget(tray_);
    refresh();
    if (!open) open = &FacePicture::open;
    // Started last, so the widgets that find updates are in place.
    startOwnedTask(this, QStringLiteral("faces page"), [this, open] { return find(open); });
}

QString FacesPage::status() const { return status_->text(); }

QCoro::Task<> FacesPage::find(Opener open) {
    auto opening = guarded(this, open(bytes_));
    std::optional<FacePicture> picture = co_await opening;
    // Stored before refresh, which hands its address to the photo area and counts its faces.
    // looking_ must be cleared by then too, or the status would still say it is searching and the
    // button would stay disabled.
    picture_ = std::move(picture);
    looking_ = false;
    refresh();
    // A picture, even one without faces, draws the photo itself. Without one the bytes are decoded
    // separately, so the user still sees the photo.
    if (picture_) co_return;
    auto decoding = guarded(this, decodeUpright(bytes_));
    QImage photo = co_await decoding;
    photo_->setPhoto(std::move(photo));
}

void FacesPage::setLook(const FaceLook& look) {
    // An unchanged look needs no redraw and no update of the tray.
    if (look == look_) return;
    look_ = look;
    tray_->setLook(look_);
    photo_->setPicture(picture_ ? &*picture_ : nullptr, look_);
}

// The bar takes the flags as they stand when it is built, so code that changes saving_ or looking_
// has to call this again afterwards.
void FacesPage::buildBar() {
    auto* confirm = new VeltoBarConfirm({.onPressed = [this] { done(); }, .busy = saving_}, this);
    confirm->button()->setEnabled(!looking_);
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Faces"), .actions = {confirm}}, this));
}

void FacesPage::refresh() {
    const bool hasFaces = picture_ && !picture_->faces().isEmpty();
    status_->setText(facesStatus(looking_, picture_ ? std::optional(picture_->faces().size()) : std::nullopt));
    // A disabled tray is drawn dimmed and takes no presses.
    tray_->setEnabled(hasFaces);
    photo_->setLooking(looking_);
    photo_->setPicture(picture_ ? &*picture_ : nullptr, look_);
    buildBar();
}

void FacesPage::done() {
    if (saving_ || looking_) return;
    // Encoding is worth it just when there is a face and something to put on it. Otherwise the
    // original bytes go back untouched, without the quality loss of another JPEG round.
    if (picture_ && !picture_->faces().isEmpty() && !look_.isNone()) {
        // Set before the task starts, so a second press returns at the top of done and doesn't
        // begin another save.
        saving_ = true;
        buildBar();
        startOwnedTask(this, QStringLiteral("faces page"), [this] { return save(); });
        return;
    }
    closeWith({bytes_, look_.cleared()});
}

QCoro::Task<> FacesPage::save() {
    // Copied because the tray stays enabled during encoding and may change look_; the returned
    // look must be the one in the JPEG.
    const FaceLook look = look_;
    try {
        auto encoding = guarded(this, picture_->jpeg(look));
        QByteArray jpeg = co_await encoding;
        closeWith({std::move(jpeg), look});
    } catch (const std::exception& error) {
        // The page stays open with its look after a failure, and the rebuilt bar lets the user try
        // again.
        saving_ = false;
        buildBar();
        NotificationBar::show(this, QStringLiteral("The filters could not be saved: ") + QString::fromUtf8(error.what()));
    }
}

void FacesPage::closeWith(FacesResult result) { Navigator::close(this, QVariant::fromValue(std::move(result))); }

}  // namespace velto

// Has to stand at global scope, hence the break in the namespace.
Q_DECLARE_METATYPE(std::shared_ptr<velto::FacesArguments>)

namespace velto {

void registerFacesPages() {
    RouteRegistry::add(facesPages::faces, [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        const auto arguments = settings.arguments.value<std::shared_ptr<FacesArguments>>();
        // A missing or differently typed argument reads as a null pointer, and no page is made.
        if (!arguments) return nullptr;
        return new FacesPage(arguments->bytes, arguments->look, {}, parent);
    });
}

QCoro::Task<std::optional<FacesResult>> editFaces(QWidget* context, QByteArray bytes, FaceLook look) {
    Navigator* navigator = Navigator::of(context);
    auto arguments = std::make_shared<FacesArguments>(FacesArguments{std::move(bytes), std::move(look)});
    std::unique_ptr<PageRoute> route = RouteRegistry::route(facesPages::faces, QVariant::fromValue(arguments));
    // No navigator or no route gives the same empty result as backing out, so callers handle one
    // case.
    if (!navigator || !route) co_return std::nullopt;
    auto pushing = navigator->push<FacesResult>(std::move(route));
    co_return co_await pushing;
}

namespace {

QCoro::Task<std::optional<PhotoEditorFaces::Answer>> facesForPhotoEditor(QWidget* context, QByteArray photo,
                                                                         std::optional<Json> look) {
    // No stored look means starting with a default one.
    const FaceLook start = look ? FaceLook::fromJson(*look) : FaceLook();
    auto editing = editFaces(context, std::move(photo), start);
    const std::optional<FacesResult> result = co_await editing;
    if (!result) co_return std::nullopt;
    std::optional<Json> chosen;
    // An empty look is stored as no look at all, not as JSON for an empty one.
    if (!result->look.isNone()) chosen = result->look.toJson();
    co_return PhotoEditorFaces::Answer{result->bytes, std::move(chosen)};
}

}  // namespace

void attachFacesToPhotoEditor(std::function<bool()> shownTest) {
    PhotoEditorFaces::hooks.editFaces = facesForPhotoEditor;
    PhotoEditorFaces::hooks.shownTest = std::move(shownTest);
}

}  // namespace velto
