/*
 * Puts the friends map into a page with a title bar and lets a "Post" button float over it. Both
 * constructors create the map tab first and then call build, which lays out the tab and so needs
 * it to exist. The button stands in no layout: resizeEvent places it in the lower right corner of
 * the body.
 */
#include "broadcast/src/map/velto_map_page.h"

#include "broadcast/src/map/zavevid_map_tab.h"
#include "broadcast/src/ui/composer_sheet.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/velto_icons.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

VeltoMapPage::VeltoMapPage(const QList<QWidget*>& actions, QWidget* parent) : PageFrame(QStringLiteral("Map"), parent) {
    tab_ = new ZavevidMapTab(body());
    build(actions);
}

VeltoMapPage::VeltoMapPage(const QList<QWidget*>& actions, FriendsMapSources sources, QWidget* parent)
    : PageFrame(QStringLiteral("Map"), parent) {
    tab_ = new ZavevidMapTab(std::move(sources), body());
    build(actions);
}

void VeltoMapPage::build(const QList<QWidget*>& actions) {
    const Theme& theme = Theme::of(this);
    AppBarParts bar;
    bar.title = QStringLiteral("Map");
    bar.actions = std::vector<QWidget*>(actions.begin(), actions.end());
    setTitleBar(new VeltoAppBar(bar, this));
    setFillsHeight(true);
    tab_->setObjectName(tabKey);
    tab_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bodyLayout()->setContentsMargins(0, 0, 0, 0);
    bodyLayout()->addWidget(tab_, 1);

    post_ = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("campaign"), 22, theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary))),
                            QStringLiteral("Post"), body());
    post_->setAccessibleName(QStringLiteral("Post"));
    post_->setMinimumHeight(48);
    post_->setCursor(Qt::PointingHandCursor);
    // The theme may lack the container colours; fill and text then fall back to primary and
    // onPrimary, each on its own.
    const QColor fill = theme.scheme.primaryContainer.value_or(theme.scheme.primary);
    post_->setMinimumWidth(96);
    post_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:16px;}")
                             .arg(fill.name(), theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary).name()));
    connect(post_, &QPushButton::clicked, this, [this] {
        startTask(QStringLiteral("post composer"), showBroadcastComposer(this));
    });
}

void VeltoMapPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    // A resize can arrive before build has made the button.
    if (!post_) return;
    post_->adjustSize();
    const int margin = 16;
    // With a body of 400 by 700 and a button of 96 by 48, it lands at 288, 636.
    post_->move(body()->width() - post_->width() - margin, body()->height() - post_->height() - margin);
    // Button and map share a parent, so the button is lifted to stay visible and clickable.
    post_->raise();
}

}  // namespace velto
