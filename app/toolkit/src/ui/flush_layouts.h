#pragma once
// The column and the row that pages, bars and cards start from: parts stacked edge to edge, with
// no margins of their own and `gap` between neighbours (none unless given; a theme spacing when
// given). A page made of a frame or a bar over a body is
//
//     auto* column = flushColumn(this);
//     column->addWidget(bar);
//     column->addWidget(body, 1);
//
// `owner` may be null for a layout that goes inside another one.
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace velto {

QVBoxLayout* flushColumn(QWidget* owner, int gap = 0);
QHBoxLayout* flushRow(QWidget* owner, int gap = 0);

}  // namespace velto
