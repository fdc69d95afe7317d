#pragma once
// The chats list narrowed to the chats with unseen lines: UnreadFilter keeps that choice in the
// preferences across runs, and UnreadFilterButton is the chats page's bar button that shows how
// much is unseen and opens a small menu to switch the filter or to clear every unseen badge.
#include "toolkit_core/src/listenable.h"
#include <QString>
#include <QToolButton>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class Badge;
class Preferences;

class UnreadFilter : public ValueNotifier<bool> {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("velto_chat.unread_only");

    explicit UnreadFilter(Preferences& prefs, QObject* parent = nullptr);
    // Takes the stored choice; nothing stored, or a failed read, leaves the value as it is.
    void load();
    // Takes the choice at once, then stores it; a failed write keeps it for this run.
    void set(bool on);

private:
    Preferences& prefs_;
};

class UnreadFilterButton : public QToolButton {
    Q_OBJECT
public:
    using ClearAll = std::function<QCoro::Task<>()>;
    UnreadFilterButton(int count, UnreadFilter& filter, ClearAll clearAll, QString clearHint, QWidget* parent = nullptr);
    Badge* badge() const { return badge_; }
    // Opens the menu at the button's bottom-right corner and does what was chosen.
    QCoro::Task<> openMenu();

private:
    void redraw();
    int count_;
    UnreadFilter& filter_;
    ClearAll clearAll_;
    QString clearHint_;
    Badge* badge_;
    QWidget* glyph_;
};

}  // namespace velto
