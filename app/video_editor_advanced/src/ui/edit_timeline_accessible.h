#pragma once
// What screen readers see of the timeline: its children are the ruler, a slider for the playhead,
// then one item per block and per cut section, each named by its kind, its name and its times
// from the origin and pressed to select it. They are made when first asked for and the same one
// is handed out after that.
#include "video_editor_advanced/src/ui/edit_timeline.h"

#include <QAccessibleWidget>
#include <QHash>

namespace velto {

class EditTimelineAccessible : public QAccessibleWidget {
public:
    explicit EditTimelineAccessible(EditTimeline* timeline);
    ~EditTimelineAccessible() override;

    // The factory that makes one for every timeline; installed once by the timeline.
    static QAccessibleInterface* factory(const QString& className, QObject* object);

    EditTimeline* timeline() const;
    // The item's interface, or none when the timeline no longer holds it.
    QAccessibleInterface* part(const EditTimeline::Item& item) const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The focused item while the timeline has the keyboard focus.
    QAccessibleInterface* focusChild() const override;

private:
    mutable QHash<quint64, QAccessible::Id> parts_;
};

}  // namespace velto
