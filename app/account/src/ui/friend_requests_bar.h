#pragma once
// Incoming friend requests as a pinned chip above every page ("2 friend requests"), which
// unfolds a panel with one row per request and its buttons: the requester's profile (while the
// member page is there), decline and accept. The requests themselves live in FriendRequests.
#include "ui/src/bars/pinned_chips.h"

#include <QSet>
#include <QWidget>

class QPushButton;

namespace velto {

class FriendRequests;
class KeyedRowList;
class VeltoAccount;
struct FriendRequest;

class FriendRequestsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowsFolded = 2;

    // The chip's source for the front of every page's chip bar; it starts FriendRequests once the
    // signed-in app opens.
    static PinnedChipSource chipSource();
    static PinnedChipSource chipSource(FriendRequests& requests, VeltoAccount& account, QObject* owner);
    // The chip for these requests now; none while signed out or with no request.
    static std::optional<PinnedChip> chipFor(FriendRequests& requests, VeltoAccount& account);

    explicit FriendRequestsBar(FriendRequests& requests, QWidget* parent = nullptr);

private:
    // Shows the requests: a row for a new one, the busy state where an answer goes out.
    void showRequests();
    QWidget* row(const FriendRequest& request);
    void answer(const FriendRequest& request, bool accept);
    void view(const FriendRequest& request);

    FriendRequests& requests_;
    bool expanded_ = false;
    QSet<qint64> answering_;
    QWidget* surface_ = nullptr;
    KeyedRowList* rows_ = nullptr;
    QPushButton* more_ = nullptr;
};

}  // namespace velto
