#pragma once
// The one error of the media operations: it carries a finished sentence for the member
// ("Could not trim the video."), and its text form is that sentence alone, so a screen can
// show it as it is.
#include <QString>
#include <exception>
#include <string>

namespace velto {

class CameraMediaException : public std::exception {
public:
    explicit CameraMediaException(QString message);

    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

}  // namespace velto
