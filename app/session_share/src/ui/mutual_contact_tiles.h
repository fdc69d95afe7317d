#pragma once
// The rows of the session page's contacts section: a mutual contact with who has it, and one of
// the member's own contacts that takes part, with its share button.
#include "device/src/contact_entry.h"
#include "session_share/src/models/match_result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;

namespace velto {

class SessionController;

// One mutual contact: the tick box (only with a tick state), the name in this device's seat
// colour with what the others call it under it in theirs, the numbers, the holder dots, and the
// ask and share buttons when there are such actions.
class MutualContactTile : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        MutualContact contact;
        QList<PeerSummary> peers;
        int mySeat = 0;
        bool dots = false;
        std::optional<bool> ticked{};
        std::function<void(bool)> onTick{};
        std::function<void()> ask{};
        std::function<void()> share{};
    };
    explicit MutualContactTile(Parts parts, QWidget* parent = nullptr);
    QCheckBox* tick() const { return tick_; }
    // "You, Ann and Bo": this device and the people at the contact's holder positions.
    static QString holderWords(const MutualContact& contact, const QList<PeerSummary>& peers);

private:
    QCheckBox* tick_ = nullptr;
};

// One own contact that takes part in the session: its name, its first number and "Share with".
class YourContactTile : public QWidget {
    Q_OBJECT
public:
    YourContactTile(ContactEntry entry, SessionController* controller, QSet<QString> holders, QWidget* parent = nullptr);
};

}  // namespace velto
