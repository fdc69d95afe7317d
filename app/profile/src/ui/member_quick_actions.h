#pragma once
// The ways of reaching one member next to that member wherever they are listed: a row of action
// circles, or one quick-actions circle that opens a popup with the member's picture and name
// (leading to their page) over the same actions. Only actions whose slots are filled are offered;
// with none the element takes no space.
#include "members/src/ui/member_picture.h"
#include "profile/src/ui/member_page_hooks.h"
#include "ui/src/controls/velto_action.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class MemberQuickActions : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        VeltoAction action;
        QString label;
        MemberPageHooks::MemberAction hook;
    };
    static inline const QString kTooltip = QStringLiteral("Chat, call, video message, voice note");

    MemberQuickActions(qint64 userId, bool fromChat, std::optional<QString> name, int unreadCount, double size,
                       bool collapsed, MemberPictureSources pictures = MemberPictureSources::app(),
                       QWidget* parent = nullptr);

    // The actions on offer now, in their order.
    static std::vector<Entry> available();
    // Opens the popup under this element; completes when it has closed.
    QCoro::Task<> popUp();

private:
    qint64 userId_;
    bool fromChat_;
    std::optional<QString> name_;
    MemberPictureSources pictures_;
};

}  // namespace velto
