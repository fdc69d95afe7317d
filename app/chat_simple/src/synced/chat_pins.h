#pragma once
// The pinned chats of this device, most recently pinned first, shown first in the chats list.
// A toggle is told to ChatMarks (through `toggled`) so that the member's other devices follow.
#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;

class ChatPins : public QObject {
    Q_OBJECT
public:
    explicit ChatPins(Preferences& prefs, QObject* parent = nullptr);
    // The process-wide one, on the signed-in account and this device's preferences.
    static ChatPins& instance();

    // Reads the stored list once; later calls return at once.
    QCoro::Task<> load();
    const QStringList& pinned() const { return pinned_; }
    bool contains(const QString& chatKey) const { return pinned_.contains(chatKey); }
    // Unpins a pinned chat, else pins it first.
    void toggle(const QString& chatKey);
    // Takes the list when it differs (same keys in the same order count as equal).
    void replace(const QStringList& list);

signals:
    void changed();
    void toggled(const QString& chatKey);

private:
    void set(const QStringList& list);

    Preferences& prefs_;
    QStringList pinned_;
    bool loaded_ = false;
};

}  // namespace velto
