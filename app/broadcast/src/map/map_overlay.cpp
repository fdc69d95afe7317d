/*
 * Builds the widgets laid over the friends map: cards, small texts and icon buttons, the panel
 * that searches places, and the list of what is on the map. Data goes one way: entries and posts
 * become plain Row values, those become widgets, and clicks come back through callbacks or the
 * list's signals. The list reads the hidden set once, while it is built, so a set changed
 * elsewhere shows only in a new list. Rows carry the same ids as the map's pins, which lets a
 * listener apply a signal straight to a pin.
 */
#include "broadcast/src/map/map_overlay.h"

#include "broadcast/src/map/map_pins.h"
#include "map/src/ui/map_colours.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/velto_icons.h"
#include "words/src/speed_words.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto::friendsmap {

namespace {

// Both caps are maximum heights of a scroll area, in pixels: a longer list scrolls instead of
// growing further.
constexpr int kListMaxHeight = 280;
constexpr int kPlacesMaxHeight = 260;

}  // namespace

QFrame* overlayCard(QWidget* parent, double opacity, int radius) {
    auto* card = new QFrame(parent);
    QColor surface = Theme::of(parent).scheme.surface;
    // Only the background is see-through; the card's children paint at full strength. The alpha
    // travels in the HexArgb name, so 0.96 gives a colour that starts with #f5.
    surface.setAlphaF(opacity);
    card->setObjectName(QStringLiteral("mapOverlayCard"));
    // The rule is bound to the object name because QLabel and QScrollArea are QFrames too: a bare
    // QFrame rule would give the labels and lists inside the card its background and round
    // corners.
    card->setStyleSheet(QStringLiteral("QFrame#mapOverlayCard{background:%1;border-radius:%2px;}")
                            .arg(surface.name(QColor::HexArgb))
                            .arg(radius));
    return card;
}

QLabel* smallText(const QString& text, QWidget* parent, bool muted) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    theme.text.bodySmall.withColour(muted ? theme.mutedText() : theme.scheme.onSurface).applyTo(label);
    return label;
}

QToolButton* iconButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(VeltoIcons::pixmap(icon, 22, colour)));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    // The tip doubles as the accessible name, since the button has no text to read out. A caller
    // with several alike buttons sets a fuller name afterwards, as MapResultList::row does.
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* heading(const QString& icon, const QColor& colour, const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m, 0);
    line->setSpacing(theme.metrics.spacing.s);
    auto* mark = new QLabel(row);
    mark->setPixmap(VeltoIcons::pixmap(icon, 18, colour));
    line->addWidget(mark);
    auto* words = new QLabel(text, row);
    theme.text.labelMedium.withColour(colour).applyTo(words);
    // Read after applyTo, so bold is added to the font the label ends up with.
    QFont bold = words->font();
    bold.setBold(true);
    words->setFont(bold);
    line->addWidget(words, 1);
    return row;
}

// `found` decides the lower part: null leaves it out, an empty vector says that nothing was found,
// and a filled one becomes a button per place. `shown` and the vector are read only during this
// call; what the buttons need later is copied into them, so the caller may replace its results
// while the panel is still open.
QWidget* placeSearchPanel(QWidget* parent, const PlaceSearchShown& shown, const std::function<void()>& search,
                          const std::function<void(const FoundPlace&)>& goTo) {
    const QString& text = shown.text;
    const Theme& theme = Theme::of(parent);
    QFrame* card = overlayCard(parent, 0.96, 12);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    column->setSpacing(0);
    auto* row = new QToolButton(card);
    const QString title = QStringLiteral("Search the map for \u201C") + text + QStringLiteral("\u201D");
    row->setText(title + QStringLiteral("\nPlaces, addresses and cities"));
    row->setAccessibleName(title);
    row->setAutoRaise(true);
    row->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("travel_explore"), 22, theme.scheme.primary)));
    row->setIconSize(QSize(22, 22));
    // Off while a search runs, so the row can't start a second one on top of it.
    row->setEnabled(!shown.searching);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(row);
    QObject::connect(row, &QToolButton::clicked, row, search);
    if (shown.searching) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(theme.metrics.spacing.m, 0, theme.metrics.spacing.m, 0);
        line->addWidget(veltoBusyDot(22, theme.scheme.primary, card));
        line->addWidget(row, 1);
        column->addLayout(line);
    } else {
        column->addWidget(row);
    }
    if (shown.found) {
        if (shown.found->empty()) {
            auto* none = smallText(QStringLiteral("No place found by that name."), card, true);
            none->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.m, theme.metrics.spacing.xs);
            column->addWidget(none);
        } else {
            auto* scroll = new QScrollArea(card);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setMaximumHeight(kPlacesMaxHeight);
            auto* rows = new QWidget(scroll);
            auto* rowColumn = new QVBoxLayout(rows);
            rowColumn->setContentsMargins(0, 0, 0, 0);
            for (const FoundPlace& place : *shown.found) {
                auto* found = new QToolButton(rows);
                // A place without detail gets one line; otherwise the detail stands on a second
                // line, and only the name is read out.
                found->setText(place.detail.isEmpty() ? place.name : place.name + u'\n' + place.detail);
                found->setAccessibleName(place.name);
                found->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("place"), 22, theme.mutedText())));
                found->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                found->setAutoRaise(true);
                found->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
                // Captures copies of `goTo` and `place`: both are references here, and the click
                // comes after this call has returned.
                QObject::connect(found, &QToolButton::clicked, found, [goTo, place] { goTo(place); });
                rowColumn->addWidget(found);
            }
            // Handed over once its layout exists, as QScrollArea expects of a widget given to
            // setWidget. The area owns it from here on.
            scroll->setWidget(rows);
            column->addWidget(scroll);
        }
    }
    return card;
}

MapResultList::MapResultList(const std::vector<LiveEntry>& live, const QList<Broadcast>& posts, const QSet<QString>& hidden,
                             const MapNames& names, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column = flushColumn(this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);

    // Both groups are worked out before any switch is made, since "All" needs the ids of both. The
    // vectors end with the constructor, so the row widgets copy what their signals need.
    const std::vector<Row> liveShown = liveRows(live, names), postsShown = postRows(posts, names);
    QStringList ids;
    for (const Row& shown : liveShown) ids.append(shown.id);
    for (const Row& shown : postsShown) ids.append(shown.id);
    column->addWidget(allSwitch(ids, hidden));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kListMaxHeight);
    auto* rows = new QWidget(scroll);
    QVBoxLayout* rowColumn = flushColumn(rows);
    // An empty group gets no heading. With both empty, the line, the "All" switch and an empty
    // scroll area remain.
    if (!liveShown.empty()) {
        rowColumn->addWidget(heading(QStringLiteral("share_location"), map_colours::liveRing, QStringLiteral("Sharing live"), rows));
        for (const Row& shown : liveShown) rowColumn->addWidget(row(rows, shown, names, !hidden.contains(shown.id)));
    }
    if (!postsShown.empty()) {
        rowColumn->addWidget(heading(QStringLiteral("campaign"), map_colours::livePosts, QStringLiteral("Posts"), rows));
        for (const Row& shown : postsShown) rowColumn->addWidget(row(rows, shown, names, !hidden.contains(shown.id)));
    }
    scroll->setWidget(rows);
    column->addWidget(scroll);
}

// `off` counts the listed ids that are hidden; hidden ids outside the list don't matter. With 5
// ids and 2 of them hidden the box is partly checked, and a click emits hide = false for all 5;
// with none hidden it is checked, and a click emits hide = true. The test for zero comes first, so
// an empty list reads as checked.
QWidget* MapResultList::allSwitch(const QStringList& ids, const QSet<QString>& hidden) {
    const qsizetype off = std::count_if(ids.begin(), ids.end(), [&](const QString& id) { return hidden.contains(id); });
    auto* all = new QCheckBox(QStringLiteral("All"), this);
    // A tristate box steps through its states by itself when clicked, so the handler below goes by
    // the captured `off` and not by the new check state.
    all->setTristate(true);
    all->setCheckState(off == 0 ? Qt::Checked : off == ids.size() ? Qt::Unchecked : Qt::PartiallyChecked);
    all->setContentsMargins(Theme::of(this).metrics.spacing.m, 0, 0, 0);
    // Everything on turns all off; anything off turns all on.
    connect(all, &QCheckBox::clicked, this, [this, ids, off] { emit pinsHidden(ids, off == 0); });
    return all;
}

QWidget* MapResultList::row(QWidget* rows, const Row& shown, const MapNames& names, bool on) {
    const Theme& theme = Theme::of(rows);
    auto* row = new QWidget(rows);
    auto* rowLine = new QHBoxLayout(row);
    rowLine->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xxs, theme.metrics.spacing.xs, theme.metrics.spacing.xxs);
    auto* box = new QCheckBox(row);
    // Set before toggled is connected, so that building the row of a shown pin emits no
    // pinsHidden.
    box->setChecked(on);
    box->setAccessibleName(shown.title);
    // A tick means shown while the signal says hide, hence the negation: unticking emits hide =
    // true, for this id alone.
    connect(box, &QCheckBox::toggled, this, [this, id = shown.id](bool checked) { emit pinsHidden({id}, !checked); });
    rowLine->addWidget(box);
    rowLine->addWidget(resultFace(shown.userId, names.nameOf(shown.userId), shown.badge, shown.colour, row));
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* titleLabel = new QLabel(shown.title, row);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(titleLabel);
    auto* subtitleLabel = new QLabel(shown.subtitle, row);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitleLabel);
    subtitleLabel->setToolTip(shown.subtitle);
    words->addWidget(titleLabel);
    words->addWidget(subtitleLabel);
    rowLine->addLayout(words, 1);
    QToolButton* show = iconButton(QStringLiteral("center_focus_strong"), QStringLiteral("Show it on the map"), theme.scheme.primary, row);
    // Replaces the tip as accessible name: each row has this button, and the title tells them
    // apart.
    show->setAccessibleName(QStringLiteral("Show ") + shown.title + QStringLiteral(" on the map"));
    connect(show, &QToolButton::clicked, this, [this, id = shown.id, point = shown.point] { emit showAsked(id, point); });
    rowLine->addWidget(show);
    return row;
}

std::vector<MapResultList::Row> MapResultList::liveRows(const std::vector<LiveEntry>& live, const MapNames& names) {
    // One reading of the clock for the whole list, so that the entries are judged live or not at
    // the same moment.
    const Timestamp now = Clock::nowUtc();
    std::vector<Row> rows;
    for (const LiveEntry& entry : live) {
        QStringList pieces;
        if (entry.shares.empty()) {
            pieces.append(QStringLiteral("Live location"));
        } else {
            QStringList peers;
            for (const LiveShare& share : entry.shares) peers.append(names.nameOf(share.peer));
            pieces.append(QStringLiteral("Live location, shared with ") + peers.join(QStringLiteral(", ")));
        }
        const ChatLocation& place = entry.location();
        // The speed is added only while the location is live and not withheld. The helper may
        // still return nothing, and then the subtitle ends after the first piece.
        if (!place.withheld && place.isLive(now))
            if (const auto speed = speed_words::liveSpeedLine(place.avgSpeed, place.speed)) pieces.append(*speed);
        // Filled by position, so the order must follow the fields of Row. The point holds latitude
        // in x and longitude in y, the same way round as the point markPin reads.
        rows.push_back({entry.pinId(), entry.userId, QStringLiteral("my_location"), map_colours::liveRing, names.nameOf(entry.userId),
                        pieces.join(QStringLiteral(" · ")), QPointF(place.latitude, place.longitude)});
    }
    return rows;
}

// Each post passed in must have a place, since it is dereferenced without a check; only the
// place's name is optional.
std::vector<MapResultList::Row> MapResultList::postRows(const QList<Broadcast>& posts, const MapNames& names) {
    std::vector<Row> rows;
    for (const Broadcast& post : posts) {
        QString subtitle = post.title.trimmed();
        // The first text that isn't blank wins: title, then body, then the word "Post". A post
        // titled with spaces, with the text "Lunch" and the place name "Harbour", gives "Lunch ·
        // Harbour".
        if (subtitle.isEmpty()) subtitle = post.text.trimmed();
        if (subtitle.isEmpty()) subtitle = QStringLiteral("Post");
        if (post.place->place) subtitle += QStringLiteral(" · ") + *post.place->place;
        // postPin takes its id from postPinId too, so the row and its pin answer to one id.
        rows.push_back({postPinId(post.id), post.userId, QStringLiteral("campaign"), map_colours::livePosts, names.nameOf(post.userId),
                        subtitle, QPointF(post.place->latitude, post.place->longitude)});
    }
    return rows;
}

}  // namespace velto::friendsmap
