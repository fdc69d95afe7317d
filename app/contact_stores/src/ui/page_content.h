#pragma once
// What the store pages share: they redraw by putting new content under their frame in place of
// the old, and their tasks report their failures under one area.
#include <QString>

class QVBoxLayout;
class QWidget;

namespace velto {

class PageFrame;

inline const QString kStoresArea = QStringLiteral("contact stores");

// Hides the old content at once and deletes it later (a press inside it may still be running),
// and puts a new one in the frame's body, stretched by `stretch`, returning its column with the
// page's margins. The new content is cut at the page's width, so long words wrap or are cut
// instead of widening it.
QVBoxLayout* freshContent(QWidget*& content, PageFrame& frame, int stretch = 0);

}  // namespace velto
