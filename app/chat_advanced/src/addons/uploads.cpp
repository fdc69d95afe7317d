/*
 * Keeps the list of running uploads and shows one floating banner for them while there are some.
 * Callers add an upload, report progress on the returned item and call done at the end; the
 * resulting changed signal makes the banner refresh. The banner names the oldest upload in the
 * list, shows its percentage and counts the others. An overlay must have been found through
 * Uploads::of before a banner can appear, though uploads are tracked without one.
 */
#include "chat_advanced/src/addons/uploads.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/overlay.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/linear_progress.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int shadowDepth = 4;  // the card's elevation
constexpr double trackOpacity = 0.3;
// The bar moves in steps of 1/200, which is half a percent.
constexpr double shareSteps = 200;

}  // namespace

// With three uploads, the first at 50 of 200 bytes, the text ends in "(25%), 2 more". A total
// below 1 is treated as unknown: the percentage is left out, which also avoids dividing by zero.
QString uploadBannerText(const std::vector<UploadItem>& uploads) {
    if (uploads.empty()) return QString();
    const Upload& first = *uploads.front();
    QString text = QStringLiteral("Sending ") + first.name;
    if (first.total >= 1) {
        const qint64 percent = std::llround(double(first.sent) / double(first.total) * 100.0);
        text += QStringLiteral(" (") + QString::number(percent) + QStringLiteral("%)");
    }
    if (uploads.size() >= 2) text += QStringLiteral(", ") + QString::number(uploads.size() - 1) + QStringLiteral(" more");
    return text;
}

// No value means the total is unknown or nothing is being sent. Otherwise the share is held
// between 0 and 1 for the bar.
std::optional<double> uploadBannerShare(const std::vector<UploadItem>& uploads) {
    if (uploads.empty() || uploads.front()->total < 1) return std::nullopt;
    return std::clamp(double(uploads.front()->sent) / double(uploads.front()->total), 0.0, 1.0);
}

Uploads& Uploads::instance() {
    // Created on first use and not deleted, so it outlasts the widgets that refer to it.
    static Uploads* uploads = new Uploads;
    return *uploads;
}

Uploads& Uploads::of(const QWidget* context) {
    Uploads& uploads = instance();
    // The overlay found last is remembered. A context without one leaves the earlier overlay in
    // place.
    if (Overlay* overlay = Overlay::of(context)) uploads.overlay_ = overlay;
    return uploads;
}

UploadItem Uploads::add(const QString& name) {
    auto upload = std::make_shared<Upload>(Upload{name});
    uploads_.push_back(upload);
    // One banner serves all uploads. An entry that is no longer mounted is replaced by a new one.
    if (!banner_ || !banner_->isMounted()) showBanner();
    emit changed();
    return upload;
}

void Uploads::progress(const UploadItem& upload, qint64 sent, qint64 total) {
    upload->sent = sent;
    upload->total = total;
    emit changed();
}

void Uploads::done(const UploadItem& upload) {
    const auto found = std::find(uploads_.begin(), uploads_.end(), upload);
    // An upload that is not in the list, such as one already finished, changes nothing and sends
    // no signal.
    if (found == uploads_.end()) return;
    uploads_.erase(found);
    // The banner goes with the last upload; until then it stays and moves on to the next in the
    // list.
    if (uploads_.empty() && banner_) {
        banner_->remove();
        banner_.reset();
    }
    emit changed();
}

QWidget* Uploads::bannerWidget() const { return banner_ && banner_->isMounted() ? banner_->widget() : nullptr; }

void Uploads::showBanner() {
    if (!overlay_) return;
    banner_ = std::make_shared<OverlayEntry>(
        [this](QWidget* host) { return new UploadBanner(*this, host); },
        [](const QRect& area, QWidget* widget) {
            const int side = Theme::of(widget).metrics.spacing.m;
            const int top = ScreenSettings::of(widget).insets.top() + bannerTop;
            // An area narrower than both margins gives width 0 rather than a negative one. The
            // height is then asked for that width.
            const int width = std::max(0, area.width() - 2 * side);
            const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
            return QRect(area.left() + side, area.top() + top, width, height);
        });
    overlay_->insert(banner_);
}

UploadBanner::UploadBanner(Uploads& uploads, QWidget* parent) : QWidget(parent), uploads_(uploads) {
    const Theme& theme = Theme::of(parent ? parent : this);
    const ColorScheme& scheme = theme.scheme;
    const QColor ink = scheme.onInverseSurface.value_or(scheme.surface);
    auto* column = new QVBoxLayout(this);
    // The extra bottom margin keeps the content inside the card, as paintEvent leaves that strip
    // free for the shadow.
    column->setContentsMargins(theme.metrics.padding.card + QMargins(0, 0, 0, shadowDepth));
    column->setSpacing(theme.metrics.spacing.s);
    line_ = new ElidedText(QString(), 1, this);
    line_->setFont(theme.text.bodyMedium.withWeight(500).fontFor(this));
    line_->setColour(ink);
    column->addWidget(line_);
    bar_ = new LinearProgress(std::nullopt, this);
    QColor track = ink;
    track.setAlphaF(trackOpacity);
    bar_->setColours(scheme.inversePrimary.value_or(scheme.primary), track);
    column->addWidget(bar_);
    setAccessibleName(QString());
    connect(&uploads_, &Listenable::changed, this, &UploadBanner::refresh);
    // Fills in the text and the bar at once, without waiting for the next change signal.
    refresh();
}

QString UploadBanner::text() const { return line_->text(); }

void UploadBanner::refresh() {
    const QString text = uploadBannerText(uploads_.uploads());
    if (text != line_->text()) {
        line_->setText(text);
        setAccessibleName(text);
    }
    // A large upload reports progress thousands of times; the bar moves in steps a member can see.
    std::optional<double> share = uploadBannerShare(uploads_.uploads());
    // A share of 0.3333 becomes 67/200, or 0.335, so small advances within a step leave the bar
    // untouched.
    if (share) share = std::round(*share * shareSteps) / shareSteps;
    if (share != bar_->value()) bar_->setValue(share);
}

void UploadBanner::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const double radius = theme.metrics.radius.medium;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card stops 4 px above the widget's bottom edge. The shadow is the same shape moved 2 px
    // down and painted first, so the card covers all but its lower rim.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -shadowDepth);
    QPainterPath shadow;
    shadow.addRoundedRect(card.translated(0, shadowDepth / 2.0), radius, radius);
    painter.fillPath(shadow, FixedRoles::menuShadow);
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.fillPath(shape, theme.scheme.inverseSurface.value_or(theme.scheme.onSurface));
}

}  // namespace velto
