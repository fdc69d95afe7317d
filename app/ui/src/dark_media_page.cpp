/*
 * Sets up a page on the dark theme with the fixed media background and one flush column.
 */
#include "ui/src/dark_media_page.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/app_theme.h"

#include <QVBoxLayout>

namespace velto {

DarkMediaPage::DarkMediaPage(QWidget* parent) : QWidget(parent) {
    Theme::provide(this, AppTheme::dark());
    // A plain child widget paints no background without this, so the Window colour would not show.
    setAutoFillBackground(true);
    QPalette surface = palette();
    surface.setColor(QPalette::Window, FixedRoles::media.background);
    setPalette(surface);
    column_ = flushColumn(this);
}

}  // namespace velto
