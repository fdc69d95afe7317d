/*
 * Styles the scroll bars of scroll areas as they come on screen. An event filter on the
 * application sees a scroll area's Show event and hands the area to apply, which either turns both
 * bars off or sets their policies and a style sheet built from the theme at that area. A theme
 * change runs the same step over the areas visible at that moment. The QApplication has to exist
 * before install runs. The full-screen count at the end is separate shared state that hold raises
 * and release lowers.
 */
#include "ui/src/scroll_behavior.h"

#include "toolkit/src/menu_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>

namespace velto {

namespace {

// The QPointer turns null when the application object deletes the behavior, its child, so
// isInstalled then answers false.
QPointer<AppScrollBehavior>& installed() {
    static QPointer<AppScrollBehavior> behavior;
    return behavior;
}

// A bar's breadth is thumb plus gap: the vertical one is 8 + 2 = 10 px wide, and the thumb's left
// margin of 2 leaves it 8 px with a radius of 4. The horizontal one is 4 + 2 = 6 px high with a
// radius of 2. Each arg call fills the lowest marker number still left, so the calls have to stay
// in the order %1 to %7.
QString barSheet(const Theme& theme) {
    const QColor thumb = theme.components.scrollbar.thumb;
    const QColor track = theme.components.scrollbar.track;
    const int vWidth = AppScrollBehavior::verticalThickness + AppScrollBehavior::gap;
    const int hHeight = AppScrollBehavior::horizontalThickness + AppScrollBehavior::gap;
    return QString("QScrollBar:vertical{width:%1px;background:transparent;margin:0;}"
                   "QScrollBar::handle:vertical{background:%3;border-radius:%4px;margin-left:%5px;min-height:24px;}"
                   "QScrollBar:horizontal{height:%2px;background:transparent;margin:0;}"
                   "QScrollBar::handle:horizontal{background:%3;border-radius:%6px;margin-top:%5px;min-width:24px;}"
                   "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
                   "QScrollBar::add-page,QScrollBar::sub-page{background:%7;}")
        .arg(vWidth)
        .arg(hHeight)
        .arg(thumb.name(QColor::HexArgb))
        .arg(AppScrollBehavior::verticalThickness / 2)
        .arg(AppScrollBehavior::gap)
        .arg(AppScrollBehavior::horizontalThickness / 2)
        .arg(track.name(QColor::HexArgb));
}

}  // namespace

void AppScrollBehavior::install() {
    // A second call stops here, or two filters would style the same areas.
    if (installed()) return;
    installed() = new AppScrollBehavior;
    installed()->setParent(qApp);
    qApp->installEventFilter(installed());
    // The bars' sheet holds the theme's colours: a light or dark switch draws them again.
    connect(&Theme::changes(), &Listenable::changed, installed(), [] {
        // Hidden areas can be left out, as their next Show event applies the theme of that time.
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(widget); area && area->isVisible()) apply(area);
    });
}

bool AppScrollBehavior::isInstalled() { return bool(installed()); }

bool AppScrollBehavior::barless(const QWidget* context) {
    Navigator* navigator = Navigator::of(context);
    if (navigator && qobject_cast<MenuRoute*>(navigator->routeOf(context))) return true;
    // The walk starts at the widget itself and climbs its parents, so a marker works at any depth
    // above a list.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (qobject_cast<const NoScrollbars*>(w) || qobject_cast<const QCalendarWidget*>(w)) return true;
    return false;
}

void AppScrollBehavior::apply(QAbstractScrollArea* area) {
    if (barless(area)) {
        NoScrollbarBehavior::apply(area);
        return;
    }
    // Shown whenever there is something to scroll, never fading away.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // An area that has switched its horizontal bar off keeps it off, while the vertical policy is
    // overwritten.
    if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QString sheet = barSheet(Theme::of(area));
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
}

bool AppScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) apply(area);
    // Show is observed and not consumed, so the area still handles it.
    return QObject::eventFilter(watched, event);
}

NoScrollbars::NoScrollbars(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the child a child widget of this marker, which is how barless finds the
    // marker on its way up.
    layout->addWidget(child);
}

void NoScrollbarBehavior::apply(QAbstractScrollArea* area) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Made at the first use and never deleted, so the reference stays valid until the process ends.
ValueNotifier<int>& FullScreen::holds() {
    static auto* count = new ValueNotifier<int>(0);
    return *count;
}

void FullScreen::hold() { holds().setValue(holds().value() + 1); }

void FullScreen::release() {
    if (holds().value() > 0) holds().setValue(holds().value() - 1);
}

}  // namespace velto
