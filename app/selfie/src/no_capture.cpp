/*
 * Counts nested holds and passes each one on to FullScreen with its matching release.
 */
#include "selfie/src/no_capture.h"

#include "ui/src/scroll_behavior.h"

namespace velto {

namespace {

int holds = 0;

}  // namespace

int NoCapture::count() { return holds; }

void NoCapture::hold() {
    ++holds;
    FullScreen::hold();
}

void NoCapture::release() {
    // A release without a hold stops here, so the count never drops below zero.
    if (holds <= 0) return;
    --holds;
    FullScreen::release();
}

}  // namespace velto
