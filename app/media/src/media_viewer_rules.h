#pragma once
// The media viewer's rules that need no screen: where it opens, its title and counter, and
// which controls each kind of item offers.
#include "media/src/viewable_media.h"

#include <QString>
#include <vector>

namespace velto {

struct ViewerTitle {
    QString spoken;   // the counter and the name joined by " · ", the empty ones left out
    QString name;     // the bold line
    QString counter;  // "2 of 5", only for two items or more
};
ViewerTitle viewerTitle(int at, int count, const QString& name);

// `start` held to the list.
int viewerStart(int start, int count);

enum class ViewerControl { share, copy, save, edit, ok };
// In the order shown; nothing with `controls` off, nothing for a video without a file.
std::vector<ViewerControl> viewerControlsOf(const ViewableMedia& item, bool controls);

}  // namespace velto
