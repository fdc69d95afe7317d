#pragma once
// The chat settings page's card of how often a live location is sent: the pace in words on
// the folded card, and one chip per pace inside it. The pace holds for every chat.
#include <QString>

class QWidget;

namespace velto {

class LiveLocationPace;
class VeltoFolds;

inline const QString liveLocationPaceFold = QStringLiteral("chat.settings.live_location_pace");

// The chat key is accepted for the settings page's list and not used.
QWidget* liveLocationPaceCard(QWidget* parent, const QString& chatKey);
QWidget* liveLocationPaceCard(QWidget* parent, LiveLocationPace& pace, VeltoFolds& folds);

}  // namespace velto
