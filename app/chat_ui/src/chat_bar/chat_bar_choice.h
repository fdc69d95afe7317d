#pragma once
// The member's choice of the conversation page's quick actions: which stand on the top bar and
// in which row of the bolt each sits. An action is known by its visible label. The choice is
// kept in three preference lists, read once (older labels are carried over to their current
// ones as they are read) and written back list by list as the member changes it. The bar, the
// bolt and its editor read it and redraw on changed().
#include "toolkit_core/src/listenable.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velto {

class Preferences;
struct ChatMenuItem;

class ChatBarChoice : public Listenable {
    Q_OBJECT
public:
    static inline const QString shownKey = QStringLiteral("velto_chat.bar_shown");
    static inline const QString hiddenKey = QStringLiteral("velto_chat.bar_hidden");
    static inline const QString rowsKey = QStringLiteral("velto_chat.bolt_rows");
    // The one bar action that stays off the bar until the member puts it there.
    static inline const QString liveLocation = QStringLiteral("Live location");

    // Bolt rows: not in the bolt, its top row, its second row.
    enum Row { none = 0, top = 1, second = 2 };

    explicit ChatBarChoice(Preferences& prefs, QObject* parent = nullptr);
    static ChatBarChoice& instance();

    // A bar action: shown unless taken off; "Live location" only once put on.
    bool shows(const ChatMenuItem& item) const;
    bool showsLabel(const QString& label) const;
    // A send-more tray item: shown only once put on.
    bool showsTray(const QString& trayLabel) const { return shown_.contains(trayLabel); }
    // The bolt row of a bar action or of a tray item.
    int rowOf(const QString& label, bool barAction) const;

    void setShown(const ChatMenuItem& item, bool on);
    void setTrayShown(const QString& trayLabel, bool on);
    void setRow(const QString& label, int row);

    // The stored form of the rows: one "<row>:<label>" entry each, sorted.
    static QStringList rowEntries(const QHash<QString, int>& rows);

private:
    void read();
    void changeSet(QSet<QString>& set, const QString& key, const QString& label, bool add);
    void write(const QString& key, const QStringList& value);

    Preferences& prefs_;
    QSet<QString> shown_;
    QSet<QString> hidden_;
    QHash<QString, int> rows_;
    bool writing_ = false;
};

}  // namespace velto
