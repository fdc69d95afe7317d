#pragma once
// The settings page's entry to the moderation console. It follows the member's own profile and
// shows itself only while the service's profile says the member is a moderator; otherwise it
// takes no room. A tap opens the reports list.
#include <QWidget>

namespace velto {

class ModerationService;
class VeltoProfile;

class ModerationCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Moderation");
    static inline const QString kLine = QStringLiteral(
        "Reports from members: look at what was reported, take it down, suspend an account, or close the report.");

    ModerationCard(VeltoProfile& profile, ModerationService& moderation, QWidget* parent = nullptr);

private:
    void follow();

    VeltoProfile& profile_;
    ModerationService& moderation_;
};

}  // namespace velto
