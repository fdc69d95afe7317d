#pragma once
// What a running session found, as the last part of the session page: the search, the card of
// the contacts the member has in common with the others (who has each, ticks to reveal them,
// ask and share), the people section, the member's own contacts that take part, the contacts
// others sent, and a footnote on what stays on the device. It keeps only view state; the
// session reaches it through the controller's change notices.
#include "device/src/contact_entry.h"
#include "session_share/src/models/match_result.h"
#include "session_share/src/ui/contact_flows.h"
#include "session_share/src/ui/mutual_contact_tiles.h"
#include "ui/src/controls/velto_fold_card.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace velto {

class SessionController;
class TextController;
class ToggleSwitch;
class VeltoFoldCard;
class VeltoSearchField;

// The mutual contacts of a result that the everyone-only switch, the hidden seats and the search
// leave, in the result's order.
QList<MutualContact> visibleMutual(const MatchResult& result, const QSet<int>& hiddenSeats, bool everyoneOnly,
                                   const QString& search);

class MutualContactsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString mutualFold = QStringLiteral("session_share.contacts.mutual.v2");
    static inline const QString yoursFold = QStringLiteral("session_share.contacts.yours");
    static inline const QString sharedFold = QStringLiteral("session_share.contacts.shared");
    static constexpr int pageSize = 100;
    static constexpr int rowsBoxHeight = 420;
    static constexpr int scrollMs = 300;

    MutualContactsSection(SessionController* controller, QWidget* peopleSection, QWidget* parent = nullptr);
    ~MutualContactsSection() override;
    // A new controller: both subscriptions move and the ticks go; search, switch and limits stay.
    void setController(SessionController* controller);

    // A contact's tick key: its own entry's id, "|", and its first number.
    static QString keyOf(const MutualContact& contact);
    // The mutual contacts the switch, the hidden seats and the search leave.
    QList<MutualContact> visible() const;
    const QSet<QString>& tickedKeys() const { return ticked_; }
    TextController& search() const { return *search_; }
    VeltoSearchField* searchField() const { return searchField_; }
    // The card of the contacts others sent, while there is one.
    VeltoFoldCard* sharedCard() const { return sharedCard_; }
    void showSharedWithYou();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onSession();
    void redraw();
    void searchChanged();
    void setTicked(const QString& key, bool on);
    void updateRevealLabel();
    const HolderIndex& holders();
    QWidget* mutualBody(const MatchResult& result, QWidget* parent);
    QWidget* yoursBody(const QList<ContactEntry>& own, QWidget* parent);
    QWidget* sharedBody(QWidget* parent);
    std::function<void()> shareFor(const MutualContact& contact);
    QCoro::Task<> revealMenu(QList<MutualContact> shown);
    QCoro::Task<> loadVcf();
    QCoro::Task<> askSave(SharedContact contact);
    void scrollToShared();

    QPointer<SessionController> controller_;
    QPointer<QWidget> people_;
    QList<QMetaObject::Connection> listening_;
    TextController* search_;
    VeltoSearchField* searchField_;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QPointer<VeltoFoldCard> sharedCard_;
    QPointer<QPushButton> reveal_;
    QPointer<QScrollArea> rowsBox_;
    bool everyoneOnly_ = false;
    QSet<QString> ticked_;
    int mutualLimit_ = pageSize;
    int yoursLimit_ = pageSize;
    int sharedGeneration_ = 0;
    int mutualScroll_ = 0;
    HolderIndexCache holders_;
};

}  // namespace velto
