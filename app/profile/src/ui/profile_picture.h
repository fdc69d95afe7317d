#pragma once
// The member's own picture wherever the app shows it: the picture when there is one, the
// initials on the app's gradient while signed in without one, a person outline signed out.
// It redraws whenever the own profile changes.
#include <QByteArray>
#include <QImage>
#include <QWidget>

namespace velto {

class VeltoProfile;

class ProfilePicture : public QWidget {
    Q_OBJECT
public:
    ProfilePicture(double radius, VeltoProfile& profile, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& coverOf(const QByteArray& bytes);

    double radius_;
    VeltoProfile& profile_;
    QByteArray decodedFrom_;
    QImage cover_;
};

}  // namespace velto
