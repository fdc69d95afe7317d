// velto_gallery: draws every page of the gallery and writes the index.
//   velto_gallery OUTPUT_FOLDER [--part I/N]
// With --part it draws only the I-th of N shares of the packages, so that N runs side by side
// draw the whole gallery into one folder; each writes the same index. With VELTO_GALLERY_BEFORE
// naming a folder of earlier pictures (a gallery drawn before a change), every picture is
// compared with its namesake there pixel by pixel, and the ones that differ are listed with how
// many pixels do; a difference is a report for a reader, not a failure, as pictures of random
// codes and of pictures still loading differ between two runs of the same program. Exits with 2 on a bad
// command line, and with 1 when a page could not be built, drew nothing but one colour, shows
// a control without an accessible name (a screen reader could not tell what it is), or shows a
// hostile sample as rich text or wider than the window.
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "route_stand_in.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/plain_text.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/app_theme.h"
#include "ui/src/kit_controls_style.h"
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QMetaEnum>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace velto;

namespace {

struct Look {
    QString theme;  // "light" or "dark"
    int width;
};
// The window's width, and one about as narrow as a phone held upright.
const std::vector<Look> looks = {{"light", 1280}, {"light", 360}, {"dark", 1280}, {"dark", 360}};

QString fileName(const gallery::Page& page, const Look& look) {
    return QString("%1-%2-%3.png").arg(page.name, look.theme).arg(look.width);
}

bool oneColour(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first) return false;
        }
    }
    return true;
}

// The controls a member acts on; each needs a name to be found and read out.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

void findNameless(QAccessibleInterface* node, QStringList& nameless) {
    if (!node || node->state().invisible) return;
    if (isControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        nameless << QString("a %1 (%2) has no accessible name")
                        .arg(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())),
                             node->object() ? node->object()->metaObject()->className() : "?");
    }
    for (int i = 0; i < node->childCount(); ++i) findNameless(node->child(i), nameless);
}

// Where a page shows a hostile sample (gallery::hostile): every label with it shows it with its
// tags, and it makes nothing wider than the window: not the window itself (a layout that cannot
// shrink to it grows it), not a list that then scrolls sideways, not the label running past
// the window's edge.
void findHostileFaults(QWidget* frame, int width, QStringList& faults) {
    const QString rawPicture = QStringLiteral("<img src=file:///etc/hostname>");
    bool shown = false;
    for (QLabel* label : frame->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->text().contains(gallery::hostileWord.left(20))) continue;
        shown = true;
        const QString what = QString("a label (%1)").arg(label->objectName().isEmpty() ? label->text().left(24) : label->objectName());
        const Qt::TextFormat format = label->textFormat();
        const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich && label->text().contains(rawPicture)) faults << what + " shows outside text as rich text";
        if (label->mapTo(frame, QPoint(label->width(), 0)).x() > width + 1) faults << what + " runs past the window's edge";
    }
    if (!shown) return;
    if (frame->width() > width) faults << QString("the page is %1 px wider than the window").arg(frame->width() - width);
    for (QAbstractScrollArea* area : frame->findChildren<QAbstractScrollArea*>()) {
        if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0)
            faults << QString("a %1 (%2) scrolls sideways").arg(area->metaObject()->className(), area->objectName());
    }
}

struct Drawn {
    QImage image;
    QStringList nameless;  // controls without an accessible name
    QStringList hostile;   // where a hostile sample is shown as rich text or widens the page
};

// The page in a window of its own: the theme, a navigator holding the page, the page's height.
Drawn draw(const gallery::Page& page, const Look& look) {
    const bool dark = look.theme == "dark";
    Theme::setDarkMode(dark);
    const Theme theme = dark ? AppTheme::dark() : AppTheme::light();
    QWidget frame;
    Theme::provide(&frame, theme);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme.scheme.background);
    palette.setColor(QPalette::WindowText, theme.scheme.onBackground);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new Navigator(&frame);
    Navigator::setRoot(navigator);
    layout->addWidget(navigator);
    // Pages share the app-wide connection lanes, and the gallery's clock stands still, so a call
    // of an earlier page whose service is gone would never time out and would hold the lane
    // before this page's calls: every page starts on fresh lanes.
    SharedHttp::reset();
    Route* route = navigator->open(PageRoute::of([&] { return page.build(navigator); }));
    QWidget* built = route->widget();
    if (!built) throw std::runtime_error("the navigator did not build the page");
    auto fit = [&] {
        int height = page.height;
        if (height == 0) {
            built->ensurePolished();
            height = built->hasHeightForWidth() ? built->heightForWidth(look.width) : built->sizeHint().height();
            height = qMax(height, built->minimumSizeHint().height());
        }
        frame.resize(look.width, qMax(height, 1));
        gallery::spinRounds(3);
    };
    fit();
    frame.show();
    gallery::spinRounds(3);
    if (page.then) {
        page.then(built);
        gallery::spinRounds(3);
        fit();  // what was opened may have made the page taller
    }
    Drawn drawn{frame.grab().toImage(), {}, {}};
    findNameless(QAccessible::queryAccessibleInterface(&frame), drawn.nameless);
    findHostileFaults(&frame, look.width, drawn.hostile);
    return drawn;
}

// Parts drawing side by side each write the index: it is written beside and renamed into place,
// so that no part ever reads or leaves one half written.
void writeIndex(const QDir& out, const std::vector<gallery::Package>& packages) {
    QSaveFile file(out.filePath("index.html"));
    if (!file.open(QIODevice::WriteOnly)) return;
    QTextStream html(&file);
    html << "<!doctype html>\n<meta charset=\"utf-8\">\n<title>Velto One screenshots</title>\n"
            "<style>\n"
            "body { font-family: sans-serif; margin: 24px; background: #9e9e9e; }\n"
            "section { margin-bottom: 32px; }\n"
            ".looks { display: flex; gap: 16px; align-items: flex-start; overflow-x: auto; }\n"
            "figure { margin: 0; }\n"
            "img { display: block; border: 1px solid #0004; max-width: 560px; height: auto; }\n"
            "figcaption { font-size: 12px; margin-top: 4px; }\n"
            "</style>\n<h1>Velto One screenshots</h1>\n<p>";
    for (const gallery::Package& package : packages) {
        html << "<a href=\"#" << package.name << "\">" << package.name << "</a> ";
    }
    html << "</p>\n";
    for (const gallery::Package& package : packages) {
        html << "<h2 id=\"" << package.name << "\">" << package.name << "</h2>\n";
        for (const gallery::Page& page : package.pages) {
            html << "<section>\n<h3>" << page.name.toHtmlEscaped() << "</h3>\n<div class=\"looks\">\n";
            for (const Look& look : looks) {
                const QString path = package.name + "/" + fileName(page, look);
                html << "<figure><a href=\"" << path << "\"><img src=\"" << path << "\" loading=\"lazy\"></a>"
                     << "<figcaption>" << look.theme << " · " << look.width << "</figcaption></figure>\n";
            }
            html << "</div>\n</section>\n";
        }
    }
    html.flush();
    file.commit();
}

struct Part {
    int index;  // from 1
    int count;
};

// "I/N" with 1 <= I <= N; nothing for anything else.
std::optional<Part> parsePart(const QString& text) {
    const QStringList numbers = text.split('/');
    if (numbers.size() != 2) return std::nullopt;
    bool indexRead = false;
    bool countRead = false;
    const Part part{numbers[0].toInt(&indexRead), numbers[1].toInt(&countRead)};
    if (!indexRead || !countRead || part.index < 1 || part.index > part.count) return std::nullopt;
    return part;
}

// The packages of one part. Each package goes, the largest first, to the part with the fewest
// pictures so far, so the parts draw about as many pictures each; the order depends only on the
// packages, so every part makes the same shares and each package is in exactly one.
std::vector<gallery::Package> shareOf(const std::vector<gallery::Package>& packages, const Part& part) {
    std::vector<size_t> largestFirst(packages.size());
    for (size_t i = 0; i < packages.size(); ++i) largestFirst[i] = i;
    std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](size_t a, size_t b) {
        return packages[a].pages.size() > packages[b].pages.size();
    });
    std::vector<size_t> pictures(part.count, 0);
    std::vector<bool> inPart(packages.size(), false);
    for (size_t i : largestFirst) {
        const auto fewest = std::min_element(pictures.begin(), pictures.end());
        *fewest += packages[i].pages.size() * looks.size();
        inPart[i] = fewest - pictures.begin() == part.index - 1;
    }
    std::vector<gallery::Package> share;
    for (size_t i = 0; i < packages.size(); ++i)
        if (inPart[i]) share.push_back(packages[i]);
    return share;
}

// Removes the pictures of the packages about to be drawn, and on the first part the folders of
// packages that no longer exist; the other parts' folders stay.
void removeOldPictures(QDir& out, const std::vector<gallery::Package>& all,
                       const std::vector<gallery::Package>& drawn, const Part& part) {
    for (const gallery::Package& package : drawn) QDir(out.filePath(package.name)).removeRecursively();
    if (part.index != 1) return;
    for (const QString& folder : out.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const bool known = std::any_of(all.begin(), all.end(), [&](const gallery::Package& p) { return p.name == folder; });
        if (!known) QDir(out.filePath(folder)).removeRecursively();
    }
}

// How many pixels of `now` differ from the picture at `earlier`; every pixel when the sizes differ.
qsizetype pixelsDiffering(const QImage& now, const QString& earlier) {
    const QImage before = QImage(earlier).convertToFormat(QImage::Format_ARGB32);
    const QImage after = now.convertToFormat(QImage::Format_ARGB32);
    if (before.size() != after.size()) return qsizetype(after.width()) * after.height();
    qsizetype differing = 0;
    for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        for (int x = 0; x < after.width(); ++x) differing += a[x] != b[x];
    }
    return differing;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pages' services keep their files in a home of their own, never the member's.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("VELTO_HOME", home.path().toUtf8());
    qputenv("VELTO_TEST", "1");
    QApplication app(argc, argv);
    std::optional<Part> part;
    if (argc == 4 && QString::fromLocal8Bit(argv[2]) == "--part") part = parsePart(QString::fromLocal8Bit(argv[3]));
    if (argc != 2 && !part) {
        std::fprintf(stderr, "usage: velto_gallery OUTPUT_FOLDER [--part I/N]\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    const std::vector<gallery::Package> all = gallery::packages();
    const std::vector<gallery::Package> packages = part ? shareOf(all, *part) : all;
    // Pages that were renamed or removed leave no old pictures behind.
    if (part) {
        QStringList names;
        size_t pictures = 0;
        for (const gallery::Package& package : packages) {
            names << package.name;
            pictures += package.pages.size() * looks.size();
        }
        std::printf("velto_gallery: part %d/%d, %zu pictures: %s\n", part->index, part->count, pictures,
                    qPrintable(names.join(", ")));
        std::fflush(stdout);  // shown first even when the part is stopped before it ends
        removeOldPictures(out, all, packages, *part);
    } else {
        out.removeRecursively();
    }
    // Still pictures: animations at their end, and one fixed "now" for the times the pages show.
    Animations::setEnabled(false);
    VirtualTime time;
    Theme::setAppThemes(AppTheme::light(), AppTheme::dark());
    KitControlsStyle::install();
    installPlainToolTips();
    // The conversation and member pages every screen may open, as in the app: a screen offers the
    // way to one only while it can be opened.
    const RouteStandIn conversations(appRoutes::chat);
    const RouteStandIn members(appRoutes::member);

    QStringList failures;
    const QString beforeFolder = qEnvironmentVariable("VELTO_GALLERY_BEFORE");
    QStringList differing;
    int compared = 0;
    for (const gallery::Package& package : packages) {
        if (!out.mkpath(package.name)) {
            std::fprintf(stderr, "velto_gallery: cannot make %s\n", qPrintable(out.filePath(package.name)));
            return 1;
        }
        for (const gallery::Page& page : package.pages) {
            for (const Look& look : looks) {
                const QString name = package.name + "/" + fileName(page, look);
                try {
                    const Drawn drawn = draw(page, look);
                    if (drawn.image.isNull() || oneColour(drawn.image)) failures << name + ": drew nothing";
                    else if (!drawn.image.save(out.filePath(name))) failures << name + ": could not be written";
                    if (!beforeFolder.isEmpty() && QFileInfo::exists(QDir(beforeFolder).filePath(name))) {
                        ++compared;
                        if (const qsizetype pixels = pixelsDiffering(drawn.image, QDir(beforeFolder).filePath(name)))
                            differing << QStringLiteral("%1: %2 pixels").arg(name).arg(pixels);
                    }
                    // Names do not change with the look: told once, at the first.
                    if (&look == &looks.front()) {
                        for (const QString& problem : drawn.nameless) failures << name + ": " + problem;
                    }
                    QStringList hostile = drawn.hostile;
                    hostile.removeDuplicates();
                    for (const QString& problem : hostile) failures << name + ": " + problem;
                } catch (const std::exception& error) {
                    failures << name + ": " + QString::fromUtf8(error.what());
                }
            }
        }
    }
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "velto_gallery: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    writeIndex(out, all);
    if (!beforeFolder.isEmpty()) {
        std::printf("velto_gallery: %lld of %d pictures differ from %s\n", qlonglong(differing.size()), compared,
                    qPrintable(beforeFolder));
        for (const QString& picture : differing) std::printf("velto_gallery: differs: %s\n", qPrintable(picture));
    }
    for (const QString& failure : failures) std::fprintf(stderr, "velto_gallery: %s\n", qPrintable(failure));
    std::printf("velto_gallery: %s\n", qPrintable(out.filePath("index.html")));
    return failures.isEmpty() ? 0 : 1;
}
