#pragma once
// The own profile's "Your public pins" card: the first pin, the others behind a toggle that is
// remembered, and the way to ask the service for one more. Each pin has its QR page, a copy and
// a share. It redraws whenever the pins change.
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace velto {

class VeltoFolds;
class VeltoPins;

class VeltoProfilePinsCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldKey = QStringLiteral("profile.public_pins");
    static inline const QString kMoreKey = QStringLiteral("profile.public_pins.more");

    VeltoProfilePinsCard(VeltoPins& pins, VeltoFolds& folds, QWidget* parent = nullptr);

    // None without pins, the pin with one, else "T1 and 2 more".
    static QString subtitleFor(const QStringList& pins);
    // "Show 1 more pin", "Show 3 more pins".
    static QString moreLabel(int others);

private:
    void rebuild();
    QWidget* pinTile(const QString& pin, bool requested, QWidget* parent);
    QCoro::Task<> requestPin();

    VeltoPins& pins_;
    VeltoFolds& folds_;
    QWidget* card_ = nullptr;
};

// Puts the pin on the clipboard and says so in the banner.
void copyPin(QWidget* context, const QString& pin);

}  // namespace velto
