#pragma once
// The make-up sheet: the make-up filters as chips, the lipstick colours and the strength. It
// starts from the look it was given, keeps its own, and reports every change at once so the
// photo behind it follows; closing keeps what was reported (there is no cancel).
#include "face_filters/src/face_look.h"

#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QSlider;

namespace velto {

class Chip;

class MakeupSheet : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const FaceLook&)>;
    MakeupSheet(FaceLook look, Changed onChanged, QWidget* parent = nullptr);

    const FaceLook& look() const { return look_; }
    QSlider* strength() const { return strength_; }

private:
    void apply(const FaceLook& look);
    void refresh();

    FaceLook look_;
    Changed onChanged_;
    QList<Chip*> chips_;
    QList<QAbstractButton*> swatches_;
    QSlider* strength_ = nullptr;
};

// Opens the sheet over the context's page; completes when it closes.
QCoro::Task<> showMakeupSheet(const QWidget* context, FaceLook look, MakeupSheet::Changed onChanged);

}  // namespace velto
