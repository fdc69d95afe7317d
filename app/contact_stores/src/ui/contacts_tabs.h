#pragma once
// The tab row of the contact pages and the moves between them: the Contacts screen lies at the
// bottom, and at most one tab page lies over it; tabs replace each other, and Contacts (or one
// step back) closes the tab page.
#include <QMetaType>
#include <QString>
#include <QTabBar>
#include <memory>

namespace velto {

class ContactsCache;
class ContactStores;
class PageRoute;

enum class ContactsTab { contacts, duplicates, backups, compare, storage };

class ContactsTabs {
public:
    ContactsTabs() = default;
    ContactsTabs(ContactsCache* cache, ContactStores* stores, QString countryCode = QStringLiteral("1"))
        : cache_(cache), stores_(stores), countryCode_(std::move(countryCode)) {}

    ContactsCache& cache() const { return *cache_; }
    ContactStores& stores() const { return *stores_; }
    const QString& countryCode() const { return countryCode_; }

    static QString labelOf(ContactsTab tab);
    static QString iconOf(ContactsTab tab);

    // The row with `current` selected; a tap moves from it.
    QTabBar* bar(ContactsTab current, QWidget* parent = nullptr) const;
    void go(const QWidget* context, ContactsTab from, ContactsTab to) const;

private:
    std::unique_ptr<PageRoute> page(ContactsTab tab) const;

    ContactsCache* cache_ = nullptr;
    ContactStores* stores_ = nullptr;
    QString countryCode_ = QStringLiteral("1");
};

// The tab row: 48 high, bold labels after their icons, scrolling sideways when narrow.
class ContactsTabBar : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    ContactsTabBar(ContactsTabs tabs, ContactsTab current, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTears(QPainter& painter);

    static constexpr int kIcon = 18;
    // Between a tab's icon and its label's room, as Qt's own tabs leave it, and the room's width
    // beyond the label's.
    static constexpr int kIconGap = 4;
    static constexpr int kLabelRoom = 12;
    int side_ = 0;
    int line_ = 0;
    QColor ink_;
    QColor chosenInk_;
};

}  // namespace velto
