/*
 * One template builds both the column and the row, so margins and gap are set in one place;
 * constructing with an owner also installs the layout on that widget.
 */
#include "toolkit/src/ui/flush_layouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velto {

namespace {

template <typename Layout>
Layout* flush(QWidget* owner, int gap) {
    auto* layout = owner ? new Layout(owner) : new Layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    return layout;
}

}  // namespace

QVBoxLayout* flushColumn(QWidget* owner, int gap) { return flush<QVBoxLayout>(owner, gap); }

QHBoxLayout* flushRow(QWidget* owner, int gap) { return flush<QHBoxLayout>(owner, gap); }

}  // namespace velto
