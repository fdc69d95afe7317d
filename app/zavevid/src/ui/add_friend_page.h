#pragma once
// The add-friend page: the member's own invite QR code for the other person to scan, and the
// two ways to add them: scan their code with the camera, or type their PIN. When adding names a
// member (a friend, or the member the request went to), the page closes and onFriend opens the
// chat with them. With the session hooks it also takes a sharing session's code.
#include "toolkit_core/src/timestamp.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/velto_zavevid.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QBoxLayout;

namespace velto {

class LinearProgress;
class TextController;
class TextField;
class VeltoPins;

struct AddFriendActions {
    std::function<void(QWidget* context, qint64 userId)> onFriend;
    // Session codes are taken only with onSession.
    std::function<bool(const QString& text)> isSession;
    std::function<QCoro::Task<>(QWidget* context, QString text)> onSession;
};

class AddFriendPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSameCodeWait{8};
    static constexpr int kNarrow = 520;

    AddFriendPage(VeltoPins& pins, VeltoZavevid& friends, AddFriendActions actions, QWidget* parent = nullptr);

    // What the scanner hands on: every text it reads.
    void found(const QString& text);
    bool busy() const { return busy_; }
    TextField* pinField() const { return field_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showOwnCode();
    QWidget* ownCodeBox();
    QWidget* pinRow();
    QCoro::Task<> typed();
    QCoro::Task<> askHere(QString pin);
    void setBusy(bool busy);

    VeltoPins& pins_;
    VeltoZavevid& friends_;
    AddFriendActions actions_;
    QWidget* ownRow_ = nullptr;
    QWidget* ownCode_ = nullptr;
    QWidget* ownDetails_ = nullptr;
    QBoxLayout* pinRow_ = nullptr;
    TextController* controller_ = nullptr;
    TextField* field_ = nullptr;
    LinearProgress* progress_ = nullptr;
    bool busy_ = false;
    std::optional<QString> lastText_;
    Timestamp lastAt_ = Timestamp::fromMicros(0);
};

// Pushes the page over the context's navigator; completes when it closes.
QCoro::Task<> showAddFriend(QWidget* context, std::function<bool(const QString&)> isSession,
                            std::function<QCoro::Task<>(QWidget*, QString)> onSession,
                            std::function<void(QWidget*, qint64)> onFriend);

}  // namespace velto
