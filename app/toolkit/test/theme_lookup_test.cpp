#include "toolkit/src/theme.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace velto;

namespace {

// Reads the theme in its destructor, as a bar redrawn by a page going away does.
class ThemeReaderOnTheWayOut : public QWidget {
public:
    ThemeReaderOnTheWayOut(QWidget* parent, bool& darkSeen) : QWidget(parent), darkSeen_(darkSeen) {}
    ~ThemeReaderOnTheWayOut() override { darkSeen_ = Theme::of(this).isDark(); }

private:
    bool& darkSeen_;
};

}  // namespace

TEST(ThemeLookup, AChildReadingTheThemeWhileItsParentDeletesItsChildrenStillFindsTheGivenOne) {
    Theme::setAppThemes(fallbackTheme(false), fallbackTheme(true));
    Theme::setDarkMode(false);
    bool darkSeen = false;
    auto parent = std::make_unique<QWidget>();
    // Made before the theme's holder, so it goes first and the holder is still there.
    new ThemeReaderOnTheWayOut(parent.get(), darkSeen);
    Theme::provide(parent.get(), fallbackTheme(true));
    parent.reset();
    EXPECT_TRUE(darkSeen);
}
