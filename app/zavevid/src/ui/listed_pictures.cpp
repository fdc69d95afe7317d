#include "zavevid/src/ui/listed_pictures.h"

#include "account/src/services/blocked_members.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_initials.h"
#include "members/src/member_pictures.h"
#include "members/src/ui/avatar_images.h"
#include "members/src/ui/avatar_painting.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"
#include "zavevid/src/velto_circles.h"

#include <QPainter>
#include <cmath>

namespace velto {

namespace {

constexpr int kPillHeight = 20;
constexpr int kPillPad = 8;
constexpr int kPillIcon = 14;
constexpr int kPillGap = 4;
// Between a name and the pill that follows it.
constexpr int kNameGap = 8;

int pixelsOf(const QRectF& box, double pixelRatio) { return int(std::ceil(box.width() * pixelRatio)); }

}  // namespace

ListedPictures::ListedPictures(Sources sources, QObject* parent) : QObject(parent), sources_(sources) {
    if (sources_.pictures) connect(sources_.pictures, &MemberPictures::changes, this, &ListedPictures::changed);
    if (sources_.chosen) connect(sources_.chosen, &ChosenPictures::changed, this, &ListedPictures::changed);
    if (sources_.circles) connect(sources_.circles, &VeltoCircles::changed, this, &ListedPictures::changed);
    connect(&AvatarImages::instance(), &AvatarImages::ready, this, &ListedPictures::changed);
    const MemberPictureSources& status = sources_.status;
    if (status.presences) connect(status.presences, &MemberPresences::changed, this, &ListedPictures::changed);
    if (status.batteries) connect(status.batteries, &MemberBatteries::changed, this, &ListedPictures::changed);
    if (status.appearOffline) connect(status.appearOffline, SIGNAL(changed()), this, SIGNAL(changed()));
    // The post marks follow the posts service, as a member picture's do.
    if (MemberPicture::hooks.posts) connect(MemberPicture::hooks.posts.data(), SIGNAL(changed()), this, SIGNAL(changed()));
}

ListedPictures& ListedPictures::instance() {
    static ListedPictures* shared = new ListedPictures(
        {&MemberPictures::instance(), &ChosenPictures::instance(), &VeltoCircles::instance(), MemberPictureSources::app()});
    return *shared;
}

void ListedPictures::askIfStale(qint64 userId) {
    if (userId < 1 || !sources_.pictures || sources_.pictures->known(userId)) return;
    const Timestamp now = Clock::nowUtc();
    const auto asked = askedAt_.constFind(userId);
    const qint64 every = std::chrono::duration_cast<std::chrono::microseconds>(MemberPicture::kAskEvery).count();
    if (asked != askedAt_.constEnd() && now.micros() - asked->micros() < every) return;
    askedAt_.insert(userId, now);
    // The answer comes back through the cache's changes.
    startTask(QStringLiteral("listed picture"), [](QCoro::Task<PictureBytes> asking) -> QCoro::Task<> {
        co_await asking;
    }(sources_.pictures->of(userId)));
}

bool ListedPictures::paintMember(QPainter& painter, const QRectF& box, qint64 userId, const QString& name,
                                 const ColorScheme& scheme, double pixelRatio) {
    PictureBytes bytes = sources_.chosen ? sources_.chosen->of(userId) : std::nullopt;
    if (!bytes && sources_.pictures) bytes = sources_.pictures->now(userId);
    askIfStale(userId);
    if (bytes) {
        if (const QImage* image = AvatarImages::instance().image(*bytes, pixelsOf(box, pixelRatio))) {
            avatar::paintPicture(painter, box, *image);
            return true;
        }
    }
    const std::optional<QColor> colour = MemberPicture::hooks.personColour ? MemberPicture::hooks.personColour(userId) : std::nullopt;
    avatar::paintInitialsDisc(painter, box, memberInitials(name), colour.value_or(avatar::discColour(userId, scheme.dark)));
    return false;
}

bool ListedPictures::paintMemberWithStatus(QPainter& painter, const QRectF& box, qint64 userId, const QString& name,
                                           const Theme& theme, double pixelRatio) {
    bool drewPicture = false;
    MemberPicture::paintWithStatus(painter, box, userId, sources_.status, theme, [&](QPainter& on, const QRectF& face) {
        drewPicture = paintMember(on, face, userId, name, theme.scheme, pixelRatio);
    });
    return drewPicture;
}

QString ListedPictures::statusWords(qint64 userId) const { return MemberPicture::statusWords(sources_.status, userId); }

bool ListedPictures::paintCircle(QPainter& painter, const QRectF& box, qint64 circleId, const ColorScheme& scheme,
                                 double pixelRatio) {
    if (sources_.circles)
        if (const std::optional<QByteArray> bytes = sources_.circles->pictureOf(circleId))
            if (const QImage* image = AvatarImages::instance().image(*bytes, pixelsOf(box, pixelRatio))) {
                avatar::paintPicture(painter, box, *image);
                return true;
            }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primaryContainer.value_or(scheme.primary));
    painter.drawEllipse(box);
    painter.restore();
    const double inset = box.width() * 0.2;
    VeltoIcons::paint(painter, box.adjusted(inset, inset, -inset, -inset), QStringLiteral("bubble_chart"),
                      scheme.onPrimaryContainer.value_or(scheme.onPrimary));
    return false;
}

QString ListedPictures::blockedWords(const BlockedMembers& blocks, qint64 userId) {
    if (userId < 1 || !blocks.isBlocked(userId)) return {};
    const std::optional<Timestamp> end = blocks.until(userId);
    return end ? QStringLiteral("Blocked till ") + velto_when::chatWhen(end) : QStringLiteral("Blocked");
}

int ListedPictures::blockedPillWidth(const QString& words, const QFont& font) {
    if (words.isEmpty()) return 0;
    return kPillPad + kPillIcon + kPillGap + QFontMetrics(font).horizontalAdvance(words) + kPillPad;
}

void ListedPictures::paintSecondLine(QPainter& painter, const QRect& box, int left, int width, const QString& line,
                                     const ColorScheme& scheme) {
    QFont small = painter.font();
    small.setWeight(QFont::Normal);
    small.setPointSizeF(small.pointSizeF() * 0.9);
    const QFontMetrics smallMetrics(small);
    painter.setFont(small);
    painter.setPen(scheme.onSurfaceVariant.value_or(scheme.onSurface));
    painter.drawText(QRect(left, box.center().y() + 2, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     smallMetrics.elidedText(line, Qt::ElideRight, width));
}

int ListedPictures::paintBlockedPill(QPainter& painter, int left, int middle, const QString& words, const QFont& font) {
    const int width = blockedPillWidth(words, font);
    if (width == 0) return 0;
    painter.save();
    const QRectF pill(left, middle - kPillHeight / 2.0, width, kPillHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FixedRoles::actions.remove);
    painter.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    VeltoIcons::paint(painter, QRectF(pill.left() + kPillPad, middle - kPillIcon / 2.0, kPillIcon, kPillIcon),
                      QStringLiteral("block"), FixedRoles::actions.ink);
    painter.setFont(font);
    painter.setPen(FixedRoles::actions.ink);
    painter.drawText(pill.adjusted(kPillPad + kPillIcon + kPillGap, 0, -kPillPad, 0), Qt::AlignLeft | Qt::AlignVCenter, words);
    painter.restore();
    return width;
}

void ListedPictures::paintNameAndPill(QPainter& painter, const QRect& box, const QString& name, const QFont& nameFont,
                                      const QString& blocked, const QFont& baseFont) {
    QFont pillFont = baseFont;
    pillFont.setPointSizeF(baseFont.pointSizeF() * 0.8);
    const int pillWidth = blockedPillWidth(blocked, pillFont);
    const QFontMetrics metrics(nameFont);
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(0, box.width() - (pillWidth > 0 ? pillWidth + kNameGap : 0)));
    painter.setFont(nameFont);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (pillWidth > 0) paintBlockedPill(painter, box.left() + metrics.horizontalAdvance(shown) + kNameGap, box.center().y(), blocked, pillFont);
}

}  // namespace velto
