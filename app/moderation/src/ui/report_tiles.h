#pragma once
// The reports list's rows: a model over the shown reports (fed snapshot by snapshot, so a kind
// filter changes rows and keeps the view) and the delegate that paints each report as a tile:
// the reported member's avatar, name, kind and reason, a two-line excerpt, the facts line and a
// chevron. A row is read as the name, kind and reason, described by the excerpt and the facts.
#include "moderation/src/moderation_report.h"
#include "toolkit/src/snapshot_model.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QStyledItemDelegate>
#include <functional>

namespace velto {

class ReportTilesModel : public SnapshotModel<ModerationReport, qint64> {
    Q_OBJECT
public:
    explicit ReportTilesModel(QObject* parent = nullptr);
    // The accessible name of a tile: the name, two spaces, the kind and the reason.
    static QString tileName(const ModerationReport& report);
    // The excerpt (when there is one) and the facts, one line each.
    static QString tileDescription(const ModerationReport& report, const QDateTime& now);
};

class ReportTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ReportTileDelegate(const ReportTilesModel& model, QWidget* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ReportTilesModel& model_;
    QWidget* view_;
    // Each tile's height at the width it was last measured, by report id: a report's excerpt
    // never changes, and a filter switch over thousands of reports must not wrap them all again.
    mutable QHash<qint64, QPair<int, int>> heights_;
};

}  // namespace velto
