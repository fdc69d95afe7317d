#pragma once
// The picker's ready-made entry points over the friends list and the circles.
#include "zavevid/src/ui/people_picker_page.h"

namespace velto {

struct FeedAndZavevid {
    bool feed = false;
    QList<qint64> userIds;
};

// The friends (mutual only unless told), sorted by label, then their circles.
QList<PickRow> friendPickRows(QSet<qint64> leave = {}, bool mutualOnly = true);
// One row per circle with members among `ids`, standing for those members.
QList<PickRow> circlePickRows(const QSet<qint64>& ids);

struct PickZavevidOptions {
    QString action = QStringLiteral("Done");
    QString empty = QStringLiteral("No Velto One friends yet.");
    QList<qint64> initial{};
    QSet<qint64> leave{};
    bool mutualOnly = true;
};
// The picked user ids, or none when the page was left (or there was nobody to pick).
QCoro::Task<std::optional<QList<qint64>>> pickZavevid(QWidget* context, QString title, PickZavevidOptions options = {});

QCoro::Task<std::optional<FeedAndZavevid>> pickFeedAndZavevid(QWidget* context, QString action, bool feedTicked,
                                                              std::shared_ptr<PickOptions> feedOptions,
                                                              QList<qint64> initial);

}  // namespace velto
