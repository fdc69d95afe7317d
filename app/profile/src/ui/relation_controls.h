#pragma once
// The member page's controls that act on the relation: appear offline, block and temporary
// block, end the friendship, report. Each action goes through the page's one runner.
#include "toolkit_core/src/timestamp.h"

#include <optional>
#include <qcoro/qcorotask.h>

class QBoxLayout;
class QWidget;

namespace velto {

class MemberProfilePage;

class RelationControls {
public:
    // The controls under the page's cards, or the ones another feature gives in their place.
    static QWidget* box(MemberProfilePage& page, QWidget* parent);

private:
    // None until the page has read the member's settings.
    static std::optional<bool> blocked(const MemberProfilePage& page);
    static std::optional<Timestamp> blockedUntil(const MemberProfilePage& page);
    static QBoxLayout* relationPair(MemberProfilePage& page, QWidget* box);
    static QWidget* blockButton(MemberProfilePage& page, QWidget* parent);
    static QWidget* temporaryBlockButton(MemberProfilePage& page, QWidget* parent);
    static QCoro::Task<> setBlocked(MemberProfilePage& page, bool block);
    static QCoro::Task<> temporaryBlock(MemberProfilePage& page);
    static void setOffline(MemberProfilePage& page, bool offline);
    static QCoro::Task<> endFriendship(MemberProfilePage& page);
    static QCoro::Task<> report(MemberProfilePage& page);
};

}  // namespace velto
