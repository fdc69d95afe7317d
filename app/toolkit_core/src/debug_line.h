#pragma once
// The project's one debug-line function. Operations that give nothing write one line naming
// the area and the error; tests capture the lines with DebugLineCapture.
#include <QString>
#include <QStringList>
#include <exception>

namespace velto {

void debugLine(const QString& line);

// The message of a caught failure for a debug line: what() of a std::exception, else
// "unknown error".
QString errorText(std::exception_ptr error);
QString errorText(const std::exception& error);

// While one is alive, debug lines are collected (and still printed).
class DebugLineCapture {
public:
    DebugLineCapture();
    ~DebugLineCapture();
    DebugLineCapture(const DebugLineCapture&) = delete;
    DebugLineCapture& operator=(const DebugLineCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    bool contains(const QString& part) const;
    void clear() { lines_.clear(); }

private:
    friend void debugLine(const QString& line);
    QStringList lines_;
    DebugLineCapture* outer_;
};

}  // namespace velto
