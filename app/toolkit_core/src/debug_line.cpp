#include "toolkit_core/src/debug_line.h"

#include <cstdio>

namespace velto {

namespace {
DebugLineCapture* currentCapture = nullptr;
}

void debugLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    for (auto* capture = currentCapture; capture; capture = capture->outer_) capture->lines_.append(line);
}

QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

DebugLineCapture::DebugLineCapture() : outer_(currentCapture) { currentCapture = this; }

DebugLineCapture::~DebugLineCapture() { currentCapture = outer_; }

bool DebugLineCapture::contains(const QString& part) const {
    for (const auto& line : lines_)
        if (line.contains(part)) return true;
    return false;
}

}  // namespace velto
