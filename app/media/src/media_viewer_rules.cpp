/*
 * Pure functions that work out a viewer's title, opening index and controls from their arguments
 * alone, keeping no state.
 */
#include "media/src/media_viewer_rules.h"

#include <algorithm>

namespace velto {

ViewerTitle viewerTitle(int at, int count, const QString& name) {
    ViewerTitle title;
    title.name = name;
    if (count >= 2) title.counter = QStringLiteral("%1 of %2").arg(at + 1).arg(count);
    QStringList parts;
    if (!title.counter.isEmpty()) parts << title.counter;
    if (!name.isEmpty()) parts << name;
    title.spoken = parts.join(QStringLiteral(" · "));
    return title;
}

// An empty list gives an upper bound of 0, not -1, as std::clamp needs; start 9 of 5 gives 4.
int viewerStart(int start, int count) { return std::clamp(start, 0, std::max(0, count - 1)); }

std::vector<ViewerControl> viewerControlsOf(const ViewableMedia& item, bool controls) {
    if (!controls) return {};
    if (item.isVideo) {
        if (!item.path && !item.videoFile) return {};
        return {ViewerControl::share, ViewerControl::ok};
    }
    std::vector<ViewerControl> shown;
    if (item.hasPicture()) shown = {ViewerControl::share, ViewerControl::copy, ViewerControl::save};
    // Edit depends on onEdit, not on there being a picture to share.
    if (item.onEdit) shown.push_back(ViewerControl::edit);
    shown.push_back(ViewerControl::ok);
    return shown;
}

}  // namespace velto
