#pragma once
// The last card of the Connect page while no session runs: what the connection history kept
// from earlier sessions, one row per number with the people who also had it. The member can
// search it, tick entries and delete them, or clear it all; everything stays on this device.
// Shown names come from the shared contacts cache, and follow it.
#include "session_share/src/services/connect_history.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velto {

class ContactsCache;
class TextController;
class VeltoFoldCard;
class VeltoSearchField;
class WidgetTimer;

// The shown name of a number: the trimmed name of its contact in the cache's current index,
// else the number as it is displayed.
QString pastConnectionName(const ContactsCache* cache, const QString& number);

// The entries a search leaves, in their order; `names` gives each number's shown name.
QList<ConnectEntry> matchingPastConnections(const QList<ConnectEntry>& entries, const QString& search,
                                            const std::function<QString(const QString&)>& names);

// One entry of the card: named by its shown name, with the people as its description. While the
// card selects it is a checkable button; before, a long press (or the menu key) starts selecting.
class PastConnectionRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    PastConnectionRow(const ConnectEntry& entry, const QString& name, std::optional<bool> ticked,
                      QWidget* parent = nullptr);
    const QString& number() const { return number_; }
    // "Velto member" for a blank stored name.
    static QString memberName(const ConnectRow& row);

signals:
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString number_;
    WidgetTimer* hold_;
    bool held_ = false;
};

class PastConnectionsCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString foldKey = QStringLiteral("zavevid.connect.past");
    static inline const QString title = QStringLiteral("Past mutual connections");
    static inline const QString searchHint = QStringLiteral("Search past mutual connections");
    static inline const QString noneYet = QStringLiteral(
        "None yet. People who allow it in a session are kept here with the numbers you have ve vudari.");
    static inline const QString noneMatch = QStringLiteral("None match your search.");
    static inline const QString deleteFailed = QStringLiteral("Could not delete them from your history.");
    static constexpr int pageSize = 100;
    static constexpr int searchFrom = 11;

    // The app's history and shared contacts cache unless a test gives its own.
    explicit PastConnectionsCard(ConnectHistory* history = nullptr, ContactsCache* cache = nullptr,
                                 QWidget* parent = nullptr);
    ~PastConnectionsCard() override;

    bool isLoaded() const { return loaded_; }
    const QList<ConnectEntry>& entries() const { return entries_; }
    bool isSelecting() const { return selection_.has_value(); }
    QSet<QString> selection() const { return selection_.value_or(QSet<QString>()); }
    TextController& search() const { return *search_; }
    VeltoFoldCard* card() const { return card_; }
    QList<PastConnectionRow*> rows() const;

    void startSelecting(const std::optional<QString>& ticked = std::nullopt);
    void stopSelecting();

protected:
    bool event(QEvent* event) override;

private:
    void load();
    void redraw();
    QString nameOf(const QString& number) const;
    QWidget* selectionBar(const QList<ConnectEntry>& matching, QWidget* parent);
    void toggle(const QString& number);
    QCoro::Task<> deletePicked();
    QCoro::Task<> clearAll();

    ConnectHistory& history_;
    QPointer<ContactsCache> cache_;
    QList<ConnectEntry> entries_;
    bool loaded_ = false;
    int loads_ = 0;
    TextController* search_;
    VeltoSearchField* searchField_;
    int limit_ = pageSize;
    std::optional<QSet<QString>> selection_;
    bool deleting_ = false;
    VeltoFoldCard* card_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    QString focusedNumber_;
};

}  // namespace velto
