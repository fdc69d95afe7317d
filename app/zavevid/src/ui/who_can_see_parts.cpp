#include "zavevid/src/ui/who_can_see_parts.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/members_panel.h"

#include <QLabel>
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

ListRow* sharedWithRow(QWidget* context, qint64 userId, const QString& name, QWidget* parent) {
    const Theme& theme = Theme::of(context);
    return new ListRow(ListRowParts{.leading = new VeltoIcon(QStringLiteral("person"), 24, theme.scheme.primary),
                                    .title = name,
                                    .trailing = new VeltoIcon(QStringLiteral("chevron_right"), 24, theme.scheme.outline),
                                    .onTap = [context, userId, name] {
                                        if (!MembersPanel::hooks.openMember) return;
                                        startTask(QStringLiteral("member page"),
                                                  MembersPanel::hooks.openMember(context, userId, name, std::nullopt));
                                    }},
                       parent);
}

QLabel* whoCanSeeNote(const QString& text, QWidget* parent) {
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    const Theme& theme = Theme::of(parent);
    theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(note);
    return note;
}

QList<qint64> ascending(const QSet<qint64>& ids) {
    QList<qint64> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace velto
