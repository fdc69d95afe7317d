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
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

DebugLineCapture::DebugLineCapture() : outer_(currentCapture) { currentCapture = this; }

DebugLineCapture::~DebugLineCapture() { currentCapture = outer_; }

bool DebugLineCapture::contains(const QString& part) const {
    for (const auto& line : lines_)
        if (line.contains(part)) return true;
    return false;
}

}  // namespace velto
