#pragma once
// A centred, wrapping row of round action buttons, each over its label, with an "On" pill under
// the labels of actions that are switched on. Shows nothing when there is no action.
#include "ui/src/controls/velto_action.h"

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <variant>
#include <vector>

namespace velto {

struct ProfileAction {
    std::variant<VeltoAction, QString> icon;  // an action kind, or a plain icon name
    QString label;
    std::function<void()> onTap;
};

class ProfileActionButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 56;

    ProfileActionButtons(std::vector<ProfileAction> actions, QSet<QString> on = {}, QWidget* parent = nullptr);
};

}  // namespace velto
