/*
 * Lays four sibling children over one another by hand, without a layout: the picture, the white
 * area, the light slider and the recording pill. setShown keeps the light it is given, brings the
 * children up to date and ends in place(). place() reads that kept light again, so it can also run
 * alone after a change of size.
 */
#include "camera/src/ui/camera_live_view.h"

#include "camera/src/ui/camera_colours.h"
#include "camera/src/ui/camera_light.h"
#include "camera/src/ui/camera_preview.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"

#include <QLabel>

namespace velto {

namespace {

constexpr int kSliderWidth = 420;
constexpr int kOverlayInset = 12;
constexpr int kSliderBottom = 8;
constexpr int kPillRadius = 16;

}  // namespace

CameraLiveView::CameraLiveView(int cameraId, QSize previewSize, const LightSetting& light,
                               std::function<void(double)> onLevel, std::function<void(double)> onTone, QWidget* parent)
    : QWidget(parent),
      light_(light),
      preview_(new CameraPreview(cameraId, previewSize, this)),
      whiteBars_(new WhiteBarsView(this)),
      slider_(new LightSlider(light.level, std::move(onLevel), light.tone, std::move(onTone), this)),
      pill_(new QLabel(this)) {
    pill_->setObjectName("recordingPill");
    pill_->setTextFormat(Qt::RichText);
    pill_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; padding: %4px; }")
                             .arg(QColor(cameraColours::recordingPill).name(QColor::HexArgb), FixedRoles::media.ink.name())
                             .arg(kPillRadius)
                             .arg(Theme::of(this).metrics.spacing.s));
}

void CameraLiveView::setShown(const LightSetting& light, bool recording, const QString& clock) {
    light_ = light;
    whiteBars_->setVisible(light.level > 0);
    slider_->setLight(light.level, light.tone);
    pill_->setVisible(recording);
    // Both values go in with one arg call, so a percent sign in the clock is not taken for a place
    // marker. The text comes before place(), which sizes the pill by its hint.
    pill_->setText(QStringLiteral("<span style=\"color: %1\">\u25CF</span> %2").arg(QColor(cameraColours::record).name(), clock));
    place();
}

void CameraLiveView::place() {
    const QRect area = rect();
    preview_->setGeometry(area);
    whiteBars_->setGeometry(area);
    // shownRect() is worked out from the preview's own size, so the preview must have its new
    // geometry by now.
    whiteBars_->setLight(preview_->shownRect().size(), light_.level, SelfieLight::colour(light_.tone));
    // In an area 400 wide the slider gets 376 and starts at 12; in one 1000 wide it gets 420 and
    // starts at 290.
    const int sliderWidth = std::min(kSliderWidth, area.width() - 2 * kOverlayInset);
    const int sliderHeight = slider_->sizeHint().height();
    slider_->setGeometry((area.width() - sliderWidth) / 2, area.height() - kSliderBottom - sliderHeight, sliderWidth,
                         sliderHeight);
    const QSize pillSize = pill_->sizeHint();
    pill_->setGeometry((area.width() - pillSize.width()) / 2, kOverlayInset, pillSize.width(), pillSize.height());
    preview_->lower();
    whiteBars_->raise();
    slider_->raise();
    pill_->raise();
}

}  // namespace velto
