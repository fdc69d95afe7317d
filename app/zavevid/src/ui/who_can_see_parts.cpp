/*
 * Builds the rows, cards and notes of the who-can-see pages, styled by the theme of the widget
 * each is given. The card is put together in steps: cardContent() stacks the heading row on the
 * body, the base class takes the result, and the constructor then looks the heading up by its
 * object name. setName() relies on that pointer to rename the heading in place instead of building
 * the card again.
 */
#include "zavevid/src/ui/who_can_see_parts.h"

#include "toolkit/src/app_routes.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/members_panel.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

ListRow* whoCanSeeRow(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    return new ListRow(ListRowParts{.leading = new VeltoIcon(icon, 24, theme.scheme.primary),
                                    .title = title,
                                    .subtitle = subtitle,
                                    .trailing = new VeltoIcon(QStringLiteral("chevron_right"), 24, theme.scheme.outline)},
                       parent);
}

void setWhoCanSeeSubtitle(ListRow* row, const QString& subtitle) {
    // A subtitle widget that is missing or of another type makes the cast give null, and the row
    // stays as it is.
    if (auto* words = qobject_cast<ElidedText*>(row->subtitleWidget())) words->setText(subtitle);
}

namespace {

std::function<void()> openMemberOf(QWidget* context, qint64 userId, const QString& name) {
    // The action holds its own copy of the name but just a pointer to the context, so the context
    // has to live as long as the heading can be tapped.
    return [context, userId, name] {
        appRoutes::start(context, appRoutes::member, appRoutes::memberOf(userId, name));
    };
}

const QString kHeadingName = QStringLiteral("sharedWithHeading");

QWidget* cardContent(QWidget* context, qint64 userId, const QString& name, QWidget* body) {
    const Theme& theme = Theme::of(context);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new ListRow(ListRowParts{.leading = new VeltoIcon(QStringLiteral("person"), 24, theme.scheme.primary),
                                            .title = name,
                                            .trailing = new VeltoIcon(QStringLiteral("chevron_right"), 24, theme.scheme.outline),
                                            .onTap = openMemberOf(context, userId, name)},
                                inner);
    heading->setObjectName(kHeadingName);
    column->addWidget(heading);
    // Adding the body to the layout makes it a child of `inner`, whatever parent it had before.
    column->addWidget(body);
    return inner;
}

QMargins cardPadding(const QWidget* context) {
    const Spacing& gap = Theme::of(context).metrics.spacing;
    return QMargins(gap.m, gap.s, gap.m, gap.s);
}

QMargins cardMargin(const QWidget* context) { return QMargins(0, 0, 0, Theme::of(context).metrics.spacing.s); }

}  // namespace

// The heading is made while the base class is being initialised, before heading_ exists, so it
// can't be stored directly and is found by name afterwards.
SharedWithCard::SharedWithCard(QWidget* context, qint64 userId, const QString& name, QWidget* body, QWidget* parent)
    : VeltoCard(cardContent(context, userId, name, body), cardPadding(context), cardMargin(context), parent),
      context_(context),
      userId_(userId),
      heading_(findChild<ListRow*>(kHeadingName)) {}

void SharedWithCard::setName(const QString& name) {
    if (heading_->title() == name) return;
    heading_->titleLabel()->setText(name);
    // The old action still carries the old name, so changing the label alone would open the member
    // page under the former name.
    heading_->setOnTap(openMemberOf(context_, userId_, name));
}

QLabel* whoCanSeeNote(const QString& text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    const Theme& theme = Theme::of(parent);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    return note;
}

QList<qint64> ascending(const QSet<qint64>& ids) {
    // A QSet has no fixed order, so the ids are copied to a list and sorted: 9, 2 and 5 come out
    // as 2, 5, 9.
    QList<qint64> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace velto
