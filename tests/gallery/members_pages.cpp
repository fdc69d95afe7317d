// The member picture element in its states at three sizes: initials discs (a plain name, an
// emoji name, a name of symbols), a picture, the presence rings, the post ring with its badge
// and the battery badge. The element reads sample services of its own, so nothing is fetched.
#include "account/src/services/member_presences.h"
#include "account/src/services/velto_account.h"
#include "gallery.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_batteries.h"
#include "members/src/member_pictures.h"
#include "members/src/ui/member_picture.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

using namespace velto;

namespace {

QByteArray samplePortrait() {
    QImage picture(320, 320, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(250, 190, 120));
    sky.setColorAt(1, QColor(200, 90, 110));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 50, 60));
    painter.drawEllipse(QPoint(160, 130), 70, 80);
    // The lower ellipse spans y = 220 to 440, so the edge at 320 cuts it off, like shoulders under
    // the head at y = 50 to 210.
    painter.drawEllipse(QPoint(160, 330), 130, 110);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return bytes;
}

// These ids tie the sample data, the hooks and the table of states together, so they must stay
// distinct. They also keep clear of 21 to 23, which the table uses for members with no data at
// all.
constexpr qint64 kWithPicture = 7;
constexpr qint64 kOnline = 8;
constexpr qint64 kToday = 9;
constexpr qint64 kAway = 10;
constexpr qint64 kHidden = 11;
constexpr qint64 kPosting = 12;
constexpr qint64 kLowBattery = 13;

struct MemberSamples {
    // Account and preferences are the shared ones, but the picture files go to a temporary folder
    // of their own, apart from the app's.
    MemberPictures pictures{VeltoAccount::instance(), Preferences::instance(),
                            MemberPictureFiles(AppFolders::temporary() + QStringLiteral("/gallery-members"))};
    MemberPresences presences;
    MemberBatteries batteries;
    MemberPresences posts;  // stands in for the posts service: only its changed() is read

    MemberSamples() {
        // Blocks until the portrait is stored, so it is there before any element asks for it.
        waitForTask(pictures.remember(kWithPicture, samplePortrait()));
        // The times are counted back from the clock, so the states do not age with the samples.
        const QString hourAgo = Clock::nowUtc().plusSeconds(-3600).toUtc().toString(Qt::ISODate);
        // The offset is 6 × 86,400 s = 518,400 s, which makes it six days.
        const QString weekAgo = Clock::nowUtc().plusSeconds(-6 * 86400).toUtc().toString(Qt::ISODate);
        presences.set(kOnline, QString("now"), QString("now"));
        presences.set(kToday, hourAgo, QString("now"));
        presences.set(kAway, weekAgo, weekAgo);
        // This member has no first value, only a second one an hour old; the three above have
        // both.
        presences.set(kHidden, std::nullopt, hourAgo);
        batteries.set(kLowBattery, MemberBattery{12, true, std::nullopt});
        batteries.set(kOnline, MemberBattery{84, false, std::nullopt});
    }
    // The result holds plain pointers to the members of this struct, which must therefore outlive
    // each element that receives them.
    MemberPictureSources sources() {
        MemberPictureSources given;
        given.pictures = &pictures;
        given.chosen = &ChosenPictures::instance();
        given.presences = &presences;
        given.batteries = &batteries;
        // No sample has the id 0, so none of them is taken for the user's own picture.
        given.ownId = [] { return qint64(0); };
        given.hiddenFromEveryone = [] { return false; };
        return given;
    }
};

MemberSamples& memberSamples() {
    // Made on first use and never deleted, so the pointers in the hooks and the sources stay valid
    // until the program ends.
    static MemberSamples* made = new MemberSamples();
    return *made;
}

// One row of the grid. `withStatus` is passed on to the element and is false in the rows that show
// just a disc or a picture.
struct Sample {
    QString caption;
    qint64 userId;
    QString name;
    bool withStatus;
};

QWidget* pictureStates(QWidget* host) {
    MemberSamples& given = memberSamples();
    // The hooks are static and stay set after this page is gone, so they point at samples that are
    // not deleted. They are set before the first element is made.
    MemberPicture::hooks.posts = &given.posts;
    // True only for id 12, so the ring, like the badge below, shows in the "Posts" row alone.
    MemberPicture::hooks.ringWhen = [](qint64 userId) { return userId == kPosting; };
    MemberPicture::hooks.badgeWhen = [](qint64 userId) { return userId == kPosting; };

    // The first three ids have no stored picture, so their discs are drawn from the name. Each
    // later id has its state set in MemberSamples or, for "Posts", by the hooks above.
    const std::vector<Sample> states = {
        {"Initials", 21, "Kim Lee", false},
        {"Emoji", 22, QString::fromUtf8("\U0001F33B Sunny"), false},
        {"Symbols", 23, "@#", false},
        {"Picture", kWithPicture, "Ana Ruiz", false},
        {"Online", kOnline, "Sam Okafor", true},
        {"Today", kToday, "Lee Park", true},
        {"Away", kAway, "Noor Haddad", true},
        {"Hidden", kHidden, "Ola Berg", true},
        {"Posts", kPosting, "Ivy Chen", true},
        {"Battery", kLowBattery, "Max Stone", true},
    };
    auto* page = new QWidget(host);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(18);
    const Theme& theme = Theme::of(host);
    // One state a row, in the three sizes, so it also fits a narrow window.
    for (int row = 0; row < int(states.size()); ++row) {
        const Sample& state = states[row];
        auto* caption = new QLabel(state.caption, page);
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, theme.scheme.onBackground);
        caption->setPalette(palette);
        grid->addWidget(caption, row, 0, Qt::AlignVCenter);
        // Column 0 holds the caption, so the three sizes take columns 1 to 3. With ten states that
        // makes 30 elements.
        int column = 1;
        for (const double radius : {14.0, 20.0, 40.0}) {
            MemberPictureOptions options;
            options.userId = state.userId;
            options.name = state.name;
            options.radius = radius;
            options.withStatus = state.withStatus;
            grid->addWidget(new MemberPicture(options, given.sources(), page), row, column++, Qt::AlignCenter);
        }
    }
    // The empty column 4 takes the spare width, so the other columns stay together on the left.
    grid->setColumnStretch(4, 1);
    return page;
}

// Pictures are decoded off the UI loop; the screenshot waits for them.
void waitForMemberPictures(QWidget* page) {
    QElapsedTimer waited;
    waited.start();
    // Looked up once, because the page makes all its elements while it is built.
    const auto all = page->findChildren<MemberPicture*>();
    while (waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bool done = true;
        for (MemberPicture* shown : all) {
            // grab() paints the element at once, even if it is not on screen, so whatever painting
            // sets off gets started. The image itself is dropped.
            shown->grab();
            // Only id 7 has a picture to wait for, in its three sizes. Asking the same of the
            // others would use up the full 3,000 ms each time.
            if (shown->options().userId == kWithPicture && !shown->showsPicture()) done = false;
        }
        if (done) return;
    }
}

}  // namespace

// Registers the page when the constant is initialised; the samples are not made until the page is
// built.
[[maybe_unused]] const bool membersPages = gallery::addPages("members", {
    {"member-picture-states", pictureStates, 0, waitForMemberPictures},
});
