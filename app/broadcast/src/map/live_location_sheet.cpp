/*
 * Builds and opens the sheet for one live location on the map. content() always adds the part
 * about the person, and for the member's own entry a second part with everyone they share with.
 * Throughout, an empty list of shares is what marks an entry as a friend's. The buttons hold
 * guarded pointers to the sheet and the map, since a click may close the sheet and then go on from
 * the map. Stopping and adding shares are left to LiveLocationSheet::hooks, and their buttons
 * exist only when the hook is set.
 */
#include "broadcast/src/map/live_location_sheet.h"

#include "broadcast/src/map/map_overlay.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "map/src/ui/place_address.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/live_updated_text.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"
#include "words/src/distance_words.h"
#include "words/src/speed_words.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

QString liveWords(const ChatLocation& place, Timestamp now) { return place.liveText(now).value_or(QStringLiteral("Live")); }

QLabel* boldName(const QString& name, std::optional<QColor> colour, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(name, parent);
    theme.text.titleMedium.withColour(colour.value_or(theme.scheme.onSurface)).applyTo(label);
    // Bold is set on the font the label has after the text style is applied, so the style has to
    // come first.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Closes the sheet `inside` belongs to, when it is still shown.
void closeSheet(const QPointer<QWidget>& inside) {
    // The pointer turns null when the widget is destroyed, so a sheet that has gone in the
    // meantime is left alone.
    if (inside) Navigator::close(inside);
}

QWidget* personPart(QWidget* parent, const LiveEntry& entry, const QString& name, QWidget* map) {
    const Theme& theme = Theme::of(parent);
    const ChatLocation& place = entry.location();
    const Timestamp now = Clock::nowUtc();
    auto* part = new QWidget(parent);
    QVBoxLayout* column = flushColumn(part, theme.metrics.spacing.s);
    auto* who = new QHBoxLayout;
    who->setSpacing(theme.metrics.spacing.m);
    who->addWidget(new MemberPicture(MemberPictureOptions{.userId = entry.userId, .name = name, .radius = 20}, part), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(theme.metrics.spacing.xxs);
    // A friend's name takes the friend's colour. The member's own entry passes none, and boldName
    // then uses the plain text colour.
    const std::optional<QColor> colour = entry.shares.empty() ? friendColour(parent, entry.userId) : std::nullopt;
    words->addWidget(boldName(name, colour, part));
    // A withheld location shows no accuracy line. Otherwise the accuracy is cut to whole units, so
    // 12.9 goes in as 12.
    if (!place.withheld)
        if (const auto accuracy = distance_words::accuracyLine(place.accuracy ? std::optional<int>(int(*place.accuracy)) : std::nullopt)) {
            auto* line = new QLabel(*accuracy, part);
            theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(line);
            QFont bold = line->font();
            bold.setBold(true);
            line->setFont(bold);
            words->addWidget(line);
        }
    QString state = entry.shares.empty() ? liveWords(place, now) : QStringLiteral("Your live location");
    // Speed is added only while the share is still live at `now`, since a sheet can also be built
    // for one that has run out.
    if (!place.withheld && place.isLive(now))
        if (const auto speed = speed_words::liveSpeedLine(place.avgSpeed, place.speed)) state += QStringLiteral(" · ") + *speed;
    auto* stateLine = new QLabel(state, part);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(stateLine);
    words->addWidget(stateLine);
    if (place.updatedAt) words->addWidget(new LiveUpdatedText(*place.updatedAt, std::nullopt, part));
    who->addLayout(words, 1);
    column->addLayout(who);
    column->addWidget(new PlaceAddress(MapPoint(place.latitude, place.longitude), true, true, {}, part));
    // Only a friend's entry has one chat to open, and only if the app has registered that route.
    // The member's own entry has a chat button in each row instead.
    if (entry.shares.empty() && RouteRegistry::has(appRoutes::chat)) {
        auto* chat = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("chat"), 22, theme.scheme.primary)),
                                     QStringLiteral("Chat"), part);
        chat->setAccessibleName(QStringLiteral("Chat"));
        chat->setFlat(true);
        // The id is copied because `entry` is only a reference, while the click may come long
        // after this function has returned.
        const qint64 peer = entry.peer;
        QPointer<QWidget> sheet(part);
        QPointer<QWidget> over(map);
        // `part` as the context object ends the connection together with the sheet. The sheet is
        // closed first, and the chat is then started from the map's widget, because the sheet can
        // no longer serve as the starting point.
        QObject::connect(chat, &QPushButton::clicked, part, [sheet, over, peer] {
            closeSheet(sheet);
            if (over) appRoutes::start(over, appRoutes::chat, appRoutes::chatWith(peer));
        });
        column->addWidget(chat, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so that the content stays at the top when the other part is
    // taller.
    column->addStretch();
    return part;
}

// One person the member shares with: who, how fresh their line is, a way to their chat and to
// stop sharing with them.
QHBoxLayout* shareRow(QWidget* part, const LiveShare& share, const MapNames& names, QWidget* map, Timestamp now) {
    const Theme& theme = Theme::of(part);
    QPointer<QWidget> sheet(part);
    QPointer<QWidget> over(map);
    const QString name = names.nameOf(share.peer);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.m);
    row->addWidget(new MemberPicture(MemberPictureOptions{.userId = share.peer, .name = name, .radius = 20}, part));
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    // Ids below 1 and the member's own id have no friend colour.
    const std::optional<QColor> colour =
        share.peer >= 1 && share.peer != names.me ? friendColour(part, share.peer) : std::nullopt;
    words->addWidget(boldName(name, colour, part));
    // A line without a location still gets a subtitle, the plain "Live".
    auto* subtitle = new QLabel(share.line.location ? liveWords(*share.line.location, now) : QStringLiteral("Live"), part);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitle);
    words->addWidget(subtitle);
    row->addLayout(words, 1);
    const qint64 peer = share.peer;
    if (RouteRegistry::has(appRoutes::chat)) {
        QToolButton* chat = friendsmap::iconButton(QStringLiteral("chat"), QStringLiteral("Chat with ") + name, theme.scheme.primary, part);
        QObject::connect(chat, &QToolButton::clicked, part, [sheet, over, peer] {
            closeSheet(sheet);
            if (over) appRoutes::start(over, appRoutes::chat, appRoutes::chatWith(peer));
        });
        row->addWidget(chat);
    }
    // Checked while the row is built: a hook set later adds no button to a sheet that is already
    // open.
    if (LiveLocationSheet::hooks.stopSharing) {
        QToolButton* stop = friendsmap::iconButton(QStringLiteral("person_remove"), QStringLiteral("Stop sharing with ") + name,
                                        theme.scheme.error, part);
        QObject::connect(stop, &QToolButton::clicked, part, [sheet, peer] {
            if (!sheet) return;
            // The stop runs as a task tied to the sheet, and the sheet is checked before because
            // it serves as the owner.
            startOwnedTask(sheet, QStringLiteral("live sheet"), [sheet, peer]() -> QCoro::Task<> {
                auto stopping = guarded(sheet, LiveLocationSheet::hooks.stopSharing(sheet, peer));
                // The sheet closes only when the hook reports success. Otherwise it stays open
                // with its rows as they were, so the member can try again.
                if (co_await stopping) closeSheet(sheet);
            });
        });
        row->addWidget(stop);
    }
    return row;
}

QWidget* sharesPart(QWidget* parent, const LiveEntry& entry, const MapNames& names, QWidget* map) {
    const Theme& theme = Theme::of(parent);
    // Read once and passed to every row, so that all of them are judged against the same instant.
    const Timestamp now = Clock::nowUtc();
    auto* part = new QWidget(parent);
    QVBoxLayout* column = flushColumn(part, theme.metrics.spacing.s);
    const int count = int(entry.shares.size());
    auto* heading = new QLabel(count == 1 ? QStringLiteral("Sharing live with 1 person")
                                          : QStringLiteral("Sharing live with %1 people").arg(count),
                               part);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(heading);
    column->addWidget(heading);
    for (const LiveShare& share : entry.shares) column->addLayout(shareRow(part, share, names, map, now));
    if (LiveLocationSheet::hooks.share) {
        QPointer<QWidget> sheet(part);
        auto* add = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("person_add"), 22, theme.scheme.primary)),
                                    QStringLiteral("Add people"), part);
        add->setAccessibleName(QStringLiteral("Add people"));
        add->setMinimumHeight(44);
        // The people already shared with are gathered when the sheet is built and handed to the
        // share hook. The handler holds its own copy, which does not follow later changes.
        QSet<qint64> already;
        for (const LiveShare& share : entry.shares) already.insert(share.peer);
        QObject::connect(add, &QPushButton::clicked, part, [sheet, already] {
            if (!sheet) return;
            startOwnedTask(sheet, QStringLiteral("live sheet"), [sheet, already]() -> QCoro::Task<> {
                auto sharing = guarded(sheet, LiveLocationSheet::hooks.share(sheet, already));
                // As with stopping, only a true result closes the sheet.
                if (co_await sharing) closeSheet(sheet);
            });
        });
        column->addWidget(add, 0, Qt::AlignLeft);
    }
    column->addStretch();
    return part;
}

}  // namespace

QWidget* LiveLocationSheet::content(QWidget* parent, const LiveEntry& entry, const QString& name, const MapNames& names,
                                    QWidget* map) {
    const Theme& theme = Theme::of(parent);
    auto* sheet = new QWidget(parent);
    sheet->setObjectName(QStringLiteral("liveLocationSheet"));
    // Side by side needs both a second part and a parent of at least sideBySideFrom in width. The
    // width is read once, at building time, so resizing an open sheet does not change its
    // arrangement.
    const bool wide = !entry.shares.empty() && parent && parent->width() >= sideBySideFrom;
    // The two layout classes are different pointer types, so one branch is cast to their common
    // base for the conditional to compile.
    QBoxLayout* layout = wide ? static_cast<QBoxLayout*>(new QHBoxLayout(sheet)) : new QVBoxLayout(sheet);
    layout->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l, theme.metrics.spacing.s);
    layout->setSpacing(theme.metrics.spacing.m);
    layout->addWidget(personPart(sheet, entry, name, map), 1);
    if (!entry.shares.empty()) {
        auto* line = new QFrame(sheet);
        // The dividing line stands upright between columns and lies flat between stacked parts.
        line->setFrameShape(wide ? QFrame::VLine : QFrame::HLine);
        layout->addWidget(line);
        layout->addWidget(sharesPart(sheet, entry, names, map), 1);
    }
    return sheet;
}

// The entry, name and names are taken by value because the coroutine is suspended while the sheet
// is shown, when references to the caller's data might no longer hold.
QCoro::Task<> openLiveSheet(QWidget* context, LiveEntry entry, QString name, MapNames names) {
    // The map is held by a guarded pointer from the start, as it may be destroyed while the sheet
    // is open. The chat buttons test it before they use it.
    QPointer<QWidget> map(context);
    auto showing = veltoSheet(context, [entry, name, names, map](QWidget* parent) {
        return LiveLocationSheet::content(parent, entry, name, names, map);
    });
    co_await showing;
}

}  // namespace velto
