#pragma once
// The colour of a seat in a session, wherever people of a session are told apart: the host is
// seat 0, the guest "p" followed by n is seat n; six colours a theme, seat 6 takes seat 0's again.
#include <QColor>

class QWidget;

namespace velto::ParticipantColors {

QColor seat(int seat, bool dark);
// Under the theme of the context.
QColor seat(int seat, const QWidget* context);

}  // namespace velto::ParticipantColors
