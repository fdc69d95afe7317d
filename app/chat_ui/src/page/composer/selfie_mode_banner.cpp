#include "chat_ui/src/page/composer/selfie_mode_banner.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/chat_page_colours.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/fill_painter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

namespace velto {

namespace {

const QColor amber(0xFF, 0xC4, 0x00);
const QColor deepPurple(0x62, 0x00, 0xEA);

}  // namespace

std::optional<SelfieModeBanner> SelfieModeBanner::of(const ChatComposerState& composer) {
    if (composer.selfie()) return SelfieModeBanner{QStringLiteral("Selfie on: Send also takes your photo"),
                                                   QStringLiteral("photo_camera"), false};
    if (composer.media())
        return SelfieModeBanner{QStringLiteral("Reaction video on: they're filmed while they watch what you send"),
                                QStringLiteral("add_reaction"), true};
    return std::nullopt;
}

SelfieModeBannerView::SelfieModeBannerView(SelfieModeBanner banner, ChatComposerState* composer, QWidget* parent)
    : QWidget(parent), banner_(std::move(banner)) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = banner_.dark ? chat_page_colours::lightInk : chat_page_colours::darkInk;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.xs,
                            theme.metrics.spacing.xs);
    row->setSpacing(theme.metrics.spacing.s);
    row->addWidget(new VeltoIcon(banner_.icon, 20, ink, this));
    auto* text = new QLabel(banner_.text, this);
    text->setWordWrap(true);
    theme.text.bodyMedium.withWeight(600).withColour(ink).applyTo(text);
    row->addWidget(text, 1);
    auto* off = new QPushButton(QStringLiteral("Turn it off"), this);
    off->setFlat(true);
    off->setCursor(Qt::PointingHandCursor);
    theme.text.labelLarge.withColour(ink).applyTo(off);
    QPointer<ChatComposerState> state(composer);
    connect(off, &QPushButton::clicked, this, [state] {
        if (state) state->setSelfieMode(SelfieMode::off);
    });
    row->addWidget(off);
}

void SelfieModeBannerView::paintEvent(QPaintEvent*) {
    FillPainter painter(this, banner_.dark ? deepPurple : amber);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

}  // namespace velto
