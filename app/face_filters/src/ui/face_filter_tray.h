#pragma once
// The strip of round filter buttons under the photo on the faces page: "None", one button per
// face filter with its painted thumbnail, and "Adjust", which opens the make-up sheet while the
// look wears make-up. Every change is reported at once; the owner hands the new look back.
// Disabled, the strip is drawn dimmed and takes no presses.
#include "face_filters/src/face_look.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QScrollArea;

namespace velto {

// A filter's thumbnail at a size: the cartoon face with only that filter on; head-wear gets a
// small low face to leave room above it.
QImage faceFilterThumbnail(FaceFilter filter, QSize size);

class FaceFilterTray : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 112;
    using Changed = std::function<void(const FaceLook&)>;

    FaceFilterTray(FaceLook look, Changed onChanged, QWidget* parent = nullptr);

    const FaceLook& look() const { return look_; }
    void setLook(FaceLook look);
    // The buttons in strip order: "None", the filters, "Adjust" (hidden without make-up).
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const FaceLook& look);
    void refresh();

    FaceLook look_;
    Changed onChanged_;
    std::vector<QAbstractButton*> buttons_;
    QAbstractButton* none_ = nullptr;
    QAbstractButton* adjust_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace velto
