// The face looks: the filter tray with every thumbnail, the make-up sheet, the faces page as it
// is on this platform (no face found) and on a picture of two faces built by hand, and every
// look on the sample face at two sizes.
#include "face_filters/src/face_painter.h"
#include "face_filters/src/face_picture.h"
#include "face_filters/src/face_shape.h"
#include "face_filters/src/ui/face_filter_tray.h"
#include "face_filters/src/ui/faces_page.h"
#include "face_filters/src/ui/makeup_sheet.h"
#include "gallery.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace velto;
using F = FaceFilter;

namespace {

// A plain room with two people-sized ovals where the faces are.
QImage roomPhoto() {
    // QImage leaves its pixels unset when made by size, so the gradient has to cover the whole
    // rectangle before anything else is drawn. RGB32 has no alpha, which suits the JPEG made from
    // it later.
    QImage photo(720, 540, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient room(0, 0, 0, 540);
    room.setColorAt(0, QColor(92, 112, 130));
    room.setColorAt(1, QColor(44, 54, 66));
    painter.fillRect(photo.rect(), room);
    painter.setRenderHint(QPainter::Antialiasing);
    // The two boxes meet at x = 360 and leave 40 pixels free at either side of the 720. twoFaces()
    // repeats the same rectangles, so change both together or the looks will land beside the
    // painted faces.
    for (const FaceShape& face : {FaceShape::sample(QRectF(40, 60, 320, 420)), FaceShape::sample(QRectF(360, 60, 320, 420))}) {
        paintSampleFace(painter, face);
    }
    return photo;
}

// The buffer writes straight into `bytes`, which is declared first so that it outlives the buffer
// pointing at it.
QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QCoro::Task<std::optional<FacePicture>> twoFaces(QByteArray bytes) {
    // Nothing is searched for: the picture is drawn again and the shapes come from the boxes used
    // in roomPhoto(), so the result is the same on every run. The bytes are a by-value parameter,
    // so the coroutine owns them and can move them on.
    co_return FacePicture(roomPhoto(), {FaceShape::sample(QRectF(40, 60, 320, 420)), FaceShape::sample(QRectF(360, 60, 320, 420))},
                          std::move(bytes));
}

// Every look alone on the sample face, at two sizes, then all the make-up together.
class LooksSheet : public QWidget {
public:
    explicit LooksSheet(QWidget* parent) : QWidget(parent) {}
    bool hasHeightForWidth() const override { return true; }
    // At width 360 two looks fit in a row (360 / 168). Twenty filters and the combined look make
    // 21, so 11 rows of 224 and a last gap give 2472.
    int heightForWidth(int width) const override { return rowsAt(width) * (big + small + gap) + gap; }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::of(this).scheme.surface);
        painter.setRenderHint(QPainter::Antialiasing);
        // This must stay the same sum as in rowsAt(), or the last rows would fall below the height
        // asked for. The lower bound of 1 keeps a widget narrower than 168 from dividing by zero
        // further down.
        const int perRow = std::max(1, width() / (big + gap));
        std::vector<FaceLook> looks;
        for (F filter : allFaceFilters()) looks.push_back(FaceLook({filter}, FaceLook::defaultLip, 1.0));
        // This one extra entry is the `+ 1` in rowsAt(); another look added here needs another one
        // there.
        looks.push_back(FaceLook(filtersOf(FaceFilterGroup::makeup), FaceLook::defaultLip, 0.6));
        for (std::size_t i = 0; i < looks.size(); ++i) {
            const int column = int(i) % perRow;
            const int row = int(i) / perRow;
            // With two in a row, look 5 goes to column 1 and row 2, so its large box starts at x =
            // 8 + 168 = 176 and y = 8 + 2 * 224 = 456.
            const QRectF large(gap + column * (big + gap), gap + row * (big + small + gap), big, big);
            // QRectF::bottom() is top plus height, so the little box begins exactly where the
            // large one ends, at 616 in that example.
            const QRectF little(large.left(), large.bottom(), small, small);
            for (const QRectF& box : {large, little}) {
                // Face and look are painted from the same shape, face first, so that the look lies
                // on top and meets the features at both sizes.
                const FaceShape shape = FaceShape::sample(box, 0.56, 0.21);
                paintSampleFace(painter, shape);
                paintFaceLook(painter, shape, looks[i]);
            }
        }
    }

private:
    static constexpr int big = 160;
    static constexpr int small = 56;
    static constexpr int gap = 8;
    static int rowsAt(int width) {
        const int perRow = std::max(1, width / (big + gap));
        // Adding perRow - 1 before the division rounds up, so a row that is only partly filled
        // still gets its height.
        return (int(allFaceFilters().size()) + 1 + perRow - 1) / perRow;
    }
};

QWidget* trayPage(QWidget* host, FaceLook look) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    // The stretch above takes the spare height and holds the tray at the bottom of the page.
    column->addStretch();
    column->addWidget(new FaceFilterTray(std::move(look), {}, page));
    return page;
}

}  // namespace

// The initialiser runs with the static objects, before there is an application. No widget can be
// made that early, so the entries hold functions that build the pages later.
[[maybe_unused]] const bool faceFiltersPages = gallery::addPages("face-filters", {
    {"tray", [](QWidget* host) { return trayPage(host, FaceLook().toggled(F::googly).toggled(F::lipstick)); }, 0},
    {"tray-none", [](QWidget* host) { return trayPage(host, FaceLook()); }, 0},
    {"thumbnails", [](QWidget* host) {
         auto* page = new QWidget(host);
         auto* column = new QVBoxLayout(page);
         // All twenty thumbnails, five to a strip, so every one is in the picture.
         const QList<F> all = allFaceFilters();
         for (qsizetype start = 0; start < all.size(); start += 5) {
             auto* strip = new QWidget(page);
             auto* row = new QHBoxLayout(strip);
             // The upper bound cuts the last strip short when the count is no multiple of five: 22
             // filters would leave two in the fifth strip.
             for (qsizetype i = start; i < std::min(start + 5, all.size()); ++i) {
                 auto* thumb = new QLabel(strip);
                 thumb->setPixmap(QPixmap::fromImage(faceFilterThumbnail(all[i], QSize(64, 64))));
                 thumb->setToolTip(label(all[i]));
                 row->addWidget(thumb);
             }
             row->addStretch();
             column->addWidget(strip);
         }
         column->addStretch();
         return page;
     }, 0},
    {"make-up-sheet", [](QWidget* host) { return new QWidget(host); }, gallery::windowHeight,
     [](QWidget* page) {
         // fromRgba() reads the number as alpha, red, green, blue, so the leading FF makes the
         // colour fully opaque.
         const FaceLook look = FaceLook().toggled(F::lipstick).toggled(F::blush).withLipColour(QColor::fromRgba(0xFF6A1B9A));
         startTask(QStringLiteral("gallery"), showMakeupSheet(page, look, {}));
     }},
    {"faces-page", [](QWidget* host) { return new FacesPage(jpegOf(roomPhoto()), FaceLook(), {}, host); }, gallery::windowHeight},
    {"faces-page-two-faces",
     [](QWidget* host) {
         auto* page = new FacesPage(jpegOf(roomPhoto()), FaceLook().toggled(F::partyHat).toggled(F::glasses), twoFaces, host);
         // The page looks for faces in a task of its own, so it is held back here until that is
         // over and the picture shows the outcome instead of the search.
         gallery::spinUntil([page] { return !page->isLooking(); });
         return page;
     },
     gallery::windowHeight},
    {"looks", [](QWidget* host) { return new LooksSheet(host); }, 0},
});
