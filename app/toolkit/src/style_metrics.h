#pragma once
// The theme's measures: the spacing scale, the paddings, the corner radii and the row heights
// that pages and kit widgets lay out with, so that no widget keeps numbers of its own. Read them
// through the theme in effect: `Theme::of(this).metrics.spacing.l`.
#include <QMargins>

namespace velto {

// Gaps between neighbours and around groups, smallest first.
struct Spacing {
    int xxs = 2;
    int xs = 4;
    int s = 8;
    // Between a button's icon and its label.
    int iconGap = 10;
    int m = 12;
    int l = 16;
    int xl = 24;
    int xxl = 32;
};

struct Paddings {
    // A page's body, its action area and its title bar sides.
    QMargins page{16, 16, 16, 16};
    // Inside a card or tile.
    QMargins card{12, 12, 12, 12};
    // A filled or outlined button around its label.
    QMargins button{24, 10, 24, 10};
    // A text-only button (the banner's actions).
    QMargins textButton{12, 8, 12, 8};
    // The gradient pop button, normal and small; the left side narrows when an icon leads.
    QMargins popButton{24, 16, 24, 16};
    QMargins popButtonSmall{16, 12, 16, 12};
    int popButtonIconSide = 16;
    int popButtonSmallIconSide = 12;
    // The in-app banner.
    QMargins banner{16, 8, 8, 8};
    // A foldable panel's header row and its body.
    QMargins panelHeader{16, 12, 12, 12};
    QMargins panelBody{12, 0, 12, 16};
    // A small icon-over-label tool button.
    QMargins toolButton{4, 4, 4, 4};
};

struct Radii {
    double small = 4;
    // Tiles inside cards.
    double medium = 12;
    // Cards and sections.
    double large = 16;
    // A button's round ends: half its height.
    double button = 20;
};

struct RowHeights {
    int titleBar = 64;
    // A back or close button in a bar.
    int barButton = 48;
    int row = 56;
    int denseRow = 48;
    int button = 40;
};

struct StyleMetrics {
    Spacing spacing;
    Paddings padding;
    Radii radius;
    RowHeights height;
    // The widest a page's column grows on a wide window (forms, welcome pages).
    int readableWidth = 460;
};

}  // namespace velto
