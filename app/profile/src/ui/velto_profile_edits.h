#pragma once
// The changes the member makes from their own profile page: their name, login handle and
// picture, who sees what, practising logging in, sharing their pin and deleting the account.
// Each asks over the page what it needs, goes through the own profile services and says on the
// page how it went; changed() tells the page to draw again what it shows of them.
#include "profile/src/ui/velto_profile_services.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

namespace ownProfileTexts {
inline const QString wrongPassword = QStringLiteral("That is not one of your passwords. Nothing was deleted.");
inline const QString notDeleted = QStringLiteral("Your account was not deleted: ");
inline const QString deleted = QStringLiteral("Your account is deleted.");
inline const QString handleLockUnknown = QStringLiteral("Your login handle stays as it is: its locked-message backup could not be checked. ");
}  // namespace ownProfileTexts

class VeltoProfileEdits : public QObject {
    Q_OBJECT
public:
    // Asks and tells over the page, whose child it is.
    VeltoProfileEdits(QWidget& page, VeltoProfileServices services);

    bool deleting() const { return deleting_; }
    bool handleIsLocked() const { return handleLocked_; }

    // Whether the login handle may not change yet, read when the page opens.
    QCoro::Task<> readHandleLock();
    QCoro::Task<> editNickname();
    QCoro::Task<> editHandle();
    QCoro::Task<> changePicture();
    // One of the three "Who can see" settings: picture, online, last seen.
    QCoro::Task<> pickWhoSees(int which);
    QCoro::Task<> practise();
    QCoro::Task<> shareMine(QString pin);
    QCoro::Task<> deleteAccount();

signals:
    void changed();

private:
    QCoro::Task<> pickWhoSeesPeople(QString key, QString mode);
    // Awaits the change and shows `done`, or the service's refusal.
    QCoro::Task<> run(QCoro::Task<> action, QString done);

    QWidget& page_;
    VeltoProfileServices services_;
    VeltoProfile& profile_;
    bool deleting_ = false;
    bool handleLocked_ = false;
};

}  // namespace velto
