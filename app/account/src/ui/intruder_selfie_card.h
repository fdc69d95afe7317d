#pragma once
// The intruder-selfie card of the own profile page's security cards: a fold card that says the
// photos are taken in the Android app only, with its switch off for good and the count of
// photos kept (none on this platform).
#include <QString>
#include <QWidget>

class QLabel;

namespace velto {

class IntruderSelfies;
class VeltoFolds;

class IntruderSelfieCard : public QWidget {
    Q_OBJECT
public:
    static const QString kFoldKey;  // "zavevid.profile.intruder_selfie"

    IntruderSelfieCard(IntruderSelfies& selfies, VeltoFolds& folds, QString foldKey = kFoldKey,
                       QWidget* parent = nullptr);

    // "No intruder selfies", "1 intruder selfie", "3 intruder selfies".
    static QString countText(qsizetype count);

private:
    void showCount();

    IntruderSelfies& selfies_;
    QLabel* count_ = nullptr;
};

}  // namespace velto
