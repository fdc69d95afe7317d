/*
 * Draws the strip across the top of a media page and closes that page on a button press or a back
 * key. The constructor builds the row once: the back button, then two text lines stacked in the
 * remaining width. The page to close is given separately from the parent, and the button and the
 * shortcuts share one handler that passes it to the Navigator. The lines start empty and
 * setTitle() fills them.
 */
#include "media/src/ui/media_top_bar.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

MediaTopBar::MediaTopBar(QWidget* page, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const StyleMetrics& m = theme.metrics;
    const MediaSurface& media = FixedRoles::media;
    setFixedHeight(m.height.titleBar);
    setAutoFillBackground(true);
    QPalette surface = palette();
    // setAutoFillBackground() paints with the Window role, so the palette colour is enough and no
    // paintEvent is needed.
    surface.setColor(QPalette::Window, media.background);
    setPalette(surface);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(m.padding.page.left() - m.spacing.s, 0, m.padding.page.right(), 0);
    row->setSpacing(m.spacing.xs);
    back_ = new QToolButton(this);
    back_->setAutoRaise(true);
    back_->setFixedSize(m.height.barButton, m.height.barButton);
    back_->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("arrow_back"), 24, media.ink)));
    back_->setIconSize(QSize(24, 24));
    back_->setAccessibleName(QStringLiteral("Back"));
    back_->setToolTip(QStringLiteral("Back"));
    back_->setCursor(Qt::PointingHandCursor);
    // Half the side as radius makes the highlight round: 20px on a 40px button.
    back_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: %1px; }"
                                        "QToolButton:hover, QToolButton:focus { background: %2; }")
                             .arg(m.height.barButton / 2)
                             .arg(media.highlight.name(QColor::HexArgb)));
    auto close = [page] { Navigator::close(page); };
    connect(back_, &QToolButton::clicked, page, close);
    // The shortcuts are children of the page, which is also the context of the connections, so
    // both end with the page.
    for (QKeySequence key : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, page);
        connect(shortcut, &QShortcut::activated, page, close);
    }
    row->addWidget(back_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    top_ = new ElidedText(QString(), 1, this);
    theme.text.titleMedium.withWeight(700).applyTo(top_);
    top_->setColour(media.ink);
    bottom_ = new QLabel(this);
    theme.text.bodySmall.withColour(media.dimmedInk).applyTo(bottom_);
    titles->addStretch();
    titles->addWidget(top_);
    titles->addWidget(bottom_);
    titles->addStretch();
    row->addLayout(titles, 1);
}

// A hidden line takes no room, so the stretches above and below centre the one that is left.
void MediaTopBar::setTitle(const QString& spoken, const QString& top, const QString& bottom) {
    setAccessibleName(spoken);
    top_->setText(top);
    top_->setVisible(!top.isEmpty());
    bottom_->setText(bottom);
    bottom_->setVisible(!bottom.isEmpty());
}

}  // namespace velto
