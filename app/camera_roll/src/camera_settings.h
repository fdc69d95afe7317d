#pragma once
// The camera's process-wide switches, kept in memory only. The camera page reads selfieFrame to
// frame its live preview; the photo editor's face hook reads faceFilters.
#include <QObject>

namespace velto {

class CameraSettings : public QObject {
    Q_OBJECT
public:
    static CameraSettings& instance();

    bool selfieFrame() const { return selfieFrame_; }
    bool faceFilters() const { return faceFilters_; }
    void setSelfieFrame(bool on);
    void setFaceFilters(bool on);

signals:
    void changed();

private:
    bool selfieFrame_ = true;
    bool faceFilters_ = false;
};

}  // namespace velto
