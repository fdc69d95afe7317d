#pragma once
// The searchable list of the contacts cache as one foldable section of contact rows, under a
// host's members panel and header. The Contacts screen shows it as "Phone contacts", the
// pick-a-contact page as "Other Contacts" with numbers only. A row opens the contact page unless
// the host takes the tap; a press and hold (a right click, the menu key or Shift+F10) opens the
// phone-number menu. Rows are painted as they scroll into view.
#include "device/src/contact_entry.h"
#include "toolkit/src/snapshot_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velto {

class ContactsCache;
class ContactsListView;
class SectionHeader;
class TextController;
class VeltoFolds;
struct Theme;

struct DeviceContactsListParts {
    ContactsCache* cache = nullptr;
    // The host's search; none: the list shows a field of its own.
    TextController* search = nullptr;
    QString sectionTitle;
    // Takes a row's tap in place of the contact page.
    std::function<void(QWidget* context, const ContactEntry& contact)> onOpen{};
    bool onlyWithNumbers = false;
    // Negative when a comes first; none: the display order.
    std::function<int(const ContactEntry& a, const ContactEntry& b)> order{};
    QWidget* membersPanel = nullptr;
    // Asked on every redraw with the shown contacts, while any are shown; it may give back the
    // header it gave before, which then stays.
    std::function<QWidget*(const QList<ContactEntry>& shown, QWidget* parent)> header{};
    // The section's fold key is the prefix followed by ".others"; none: the fold lives in memory.
    std::optional<QString> foldKeyPrefix{};
};

// The contacts a query retains, in the order shown: without those lacking a number when only
// those with numbers are wanted, sorted by the order when one is given. `contacts` come in
// display order.
QList<ContactEntry> retainedContacts(const QList<ContactEntry>& contacts, const QString& query, bool onlyWithNumbers,
                                     const std::function<int(const ContactEntry&, const ContactEntry&)>& order);

// What the search reads of each loaded contact, made once per load so that the pass over every
// contact on a keystroke only compares: its name and numbers case-folded, one a line, and the
// digits of its numbers, one a line. A term holds no line break, so it is found within one of
// them as the contact search finds it.
struct ContactSearchKeys {
    std::vector<QString> texts;
    std::vector<QString> digits;
    static ContactSearchKeys of(const QList<ContactEntry>& contacts);
};
// The places in `contacts` of those retainedContacts keeps, in the same order. The keys are read
// only for a query with terms, so a query without any may come with empty keys.
std::vector<qsizetype> retainedIndices(const QList<ContactEntry>& contacts, const ContactSearchKeys& keys, const QString& query,
                                       bool onlyWithNumbers,
                                       const std::function<int(const ContactEntry&, const ContactEntry&)>& order);

class DeviceContactsList : public QWidget {
    Q_OBJECT
public:
    explicit DeviceContactsList(DeviceContactsListParts parts, QWidget* parent = nullptr);
    ~DeviceContactsList() override;

    // The section's fold key, or none.
    std::optional<QString> foldKey() const;
    bool isOpen() const;
    // True while no contacts were loaded and no failure is shown: the spinner is up.
    bool isLoading() const { return !contacts_ && !error_; }
    QList<ContactEntry> shown() const { return shown_; }
    QWidget* listView() const;
    QWidget* sectionHeader() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWaitView(const Theme& theme);
    QScrollArea* buildScroll(const Theme& theme);
    QWidget* buildSection(const Theme& theme);
    QCoro::Task<> load();
    void tryAgain();
    void searchChanged();
    void redraw();
    void toggle();
    QString query() const;
    bool searching() const;
    void open(const ContactEntry& contact);
    void pressAndHold(const ContactEntry& contact);

    DeviceContactsListParts parts_;
    VeltoFolds& folds_;
    QPointer<TextController> search_;
    QWidget* searchField_ = nullptr;
    std::optional<QList<ContactEntry>> contacts_;
    // Made for the first search after a load.
    std::optional<ContactSearchKeys> keys_;
    // The places of the shown contacts in contacts_: while they stay the same, so does shown_,
    // and the header is given the very list it was given before.
    std::vector<qsizetype> retained_;
    bool retainedKnown_ = false;
    std::optional<QString> error_;
    QSet<QString> closedTitles_;
    QSet<QString> searchToggles_;
    QList<ContactEntry> shown_;

    // The rows of shown_, which holds them.
    SnapshotModel<const ContactEntry*> model_;
    QWidget* waitView_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* again_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QVBoxLayout* headerSlot_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* card_ = nullptr;
    SectionHeader* sectionHeader_ = nullptr;
    ContactsListView* view_ = nullptr;
    QWidget* filler_ = nullptr;
    int rowHeight_ = 0;
};

}  // namespace velto
