#pragma once
// The member's choice of what the chat's top bar shows: the labels put on the bar and the
// labels taken off it, kept in the preferences. The bar and its editor read it and redraw on
// changed().
#include "toolkit_core/src/listenable.h"

#include <QSet>
#include <QString>

namespace velto {

class Preferences;
struct ChatMenuItem;

class ChatBarChoice : public Listenable {
    Q_OBJECT
public:
    static inline const QString shownKey = QStringLiteral("velto_chat.bar_shown");
    static inline const QString hiddenKey = QStringLiteral("velto_chat.bar_hidden");
    // The one bar action that stays off the bar until the member puts it there.
    static inline const QString liveLocation = QStringLiteral("Live location");

    explicit ChatBarChoice(Preferences& prefs, QObject* parent = nullptr);
    static ChatBarChoice& instance();

    // A bar action: shown unless taken off; "Live location" only once put on.
    bool shows(const ChatMenuItem& item) const;
    bool showsLabel(const QString& label) const;
    // A send-more tray item: shown only once put on.
    bool showsTray(const QString& trayLabel) const { return shown_.contains(trayLabel); }

private:
    void read();

    Preferences& prefs_;
    QSet<QString> shown_;
    QSet<QString> hidden_;
};

}  // namespace velto
