#pragma once
// The provider-styled "Continue with <provider>" button of the sign-in and sign-up pages, and
// the painter of Google's four-colour G that marks the Google one. Providers are listed by
// SocialProvider::available(), which is empty on this platform, so the pages build none here.
#include "account/src/services/social_provider.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>

namespace velto {

// The look of one provider's button in one theme.
struct SocialButtonColours {
    QColor background;
    QColor text;  // also the provider's icon
    QColor border;
    bool operator==(const SocialButtonColours&) const = default;
};

SocialButtonColours socialButtonColours(const QString& providerId, bool dark);

// Google's G on a 48-unit square, scaled to the box: red, blue, yellow and green in that order.
void paintGoogleG(QPainter& painter, const QRectF& box);

class SocialButton : public QAbstractButton {
    Q_OBJECT
public:
    // Without an action the button is disabled.
    SocialButton(SocialProvider provider, QString label, std::function<void()> onPressed, QWidget* parent = nullptr);

    const SocialProvider& provider() const { return provider_; }
    SocialButtonColours colours() const { return colours_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SocialProvider provider_;
    SocialButtonColours colours_;
};

}  // namespace velto
