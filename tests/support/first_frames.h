#pragma once
// A page's first frame timed against Qt's cheapest list of as many rows, for cost tests.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QSize>
#include <QStringList>
#include <QStringListModel>
#include <algorithm>
#include <limits>

namespace velto {

struct FirstFrames {
    double pageMs = std::numeric_limits<double>::infinity();
    double plainMs = std::numeric_limits<double>::infinity();
};

// `makePage()` makes the page; it is sized, shown and painted once, and timed to there; then
// `check(page)` looks at it, untimed. The plain side is a list view of `rows`, all one height. Each
// is the best of three, taken by turns, as another program may hold the core a while.
template <typename MakePage, typename Check>
FirstFrames firstFramesAgainstPlainRows(const QSize& size, const QStringList& rows, MakePage makePage, Check check) {
    FirstFrames best;
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (int tries = 0; tries < 3; ++tries) {
        QElapsedTimer started;
        started.start();
        {
            auto page = makePage();
            page->resize(size);
            page->show();
            page->render(&frame);
            best.pageMs = std::min(best.pageMs, started.nsecsElapsed() / 1e6);
            check(*page);
        }
        started.restart();
        {
            QStringListModel model(rows);
            QListView view;
            view.setUniformItemSizes(true);
            view.setModel(&model);
            view.resize(size);
            view.show();
            view.render(&frame);
            best.plainMs = std::min(best.plainMs, started.nsecsElapsed() / 1e6);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return best;
}

}  // namespace velto
