#pragma once
// What a gate (the account gate, the device approval gate) shows: one page at a time in its
// layout. A passing page (loading, welcome, a notice) goes when another takes its place; the
// kept page, the app behind the gate, is only hidden, so it is made once.
#include <QPointer>
#include <QWidget>

namespace velto {

void showGatePage(QWidget* gate, QPointer<QWidget>& shown, const QWidget* kept, QWidget* page);

}  // namespace velto
