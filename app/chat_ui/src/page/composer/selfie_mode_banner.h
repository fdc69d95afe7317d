#pragma once
// The banner over the composer that says which selfie mode is on, and its "Turn it off"
// button. The light look is amber with dark text, the dark look deep purple with white text.
#include <QString>
#include <QWidget>
#include <optional>

namespace velto {

class ChatComposerState;

struct SelfieModeBanner {
    QString text;
    QString icon;
    bool dark = false;

    // None while no mode with a banner is on.
    static std::optional<SelfieModeBanner> of(const ChatComposerState& composer);
};

// The banner drawn; its button turns the composer's mode off.
class SelfieModeBannerView : public QWidget {
    Q_OBJECT
public:
    SelfieModeBannerView(SelfieModeBanner banner, ChatComposerState* composer, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SelfieModeBanner banner_;
};

}  // namespace velto
