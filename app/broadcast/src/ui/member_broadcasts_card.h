#pragma once
// The posts card of every member page: that member's posts the signed-in member can see, or
// on one's own page one's own posts with their state. A focus request for this card (a member
// picture's posts badge) unfolds it afresh and scrolls it into view after its first frame.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/ui/broadcast_replies.h"
#include "toolkit_core/src/timers.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace velto {

class KeyedRowList;
class VeltoFoldCard;
class VeltoFolds;

// An own post's row subtitle: its age, "Ended" and its replies, the empty ones left out.
QString ownPostWords(const Broadcast& post);

class MemberBroadcastsCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldKey = QStringLiteral("profile.broadcasts");
    static constexpr std::chrono::milliseconds kScroll{350};

    MemberBroadcastsCard(qint64 userId, QWidget* parent = nullptr);
    MemberBroadcastsCard(qint64 userId, PostPageServices services, VeltoFolds& folds, QWidget* parent = nullptr);

    // Registers the card on every member page, the member picture's posts card and the posts
    // refresh of a member page.
    static void attach();

    bool own() const;
    // The posts shown, worked out from the service on every redraw.
    QList<Broadcast> shown() const;
    int focusCount() const { return focuses_; }
    const std::optional<QList<Broadcast>>& fetched() const { return fetched_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void focusCheck();
    void scrollIntoView();
    QWidget* ownRow(const Broadcast& post, QWidget* parent);

    qint64 userId_;
    PostPageServices services_;
    VeltoFolds& folds_;
    int focuses_ = 0;
    std::optional<QList<Broadcast>> fetched_;
    bool started_ = false;
    QVBoxLayout* column_;
    VeltoFoldCard* card_ = nullptr;
    QLabel* empty_ = nullptr;
    KeyedRowList* rows_ = nullptr;
    Timer scrolling_;
};

}  // namespace velto
