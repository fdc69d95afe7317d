#pragma once
// The hold the selfie pages take while they are open: each hold is also a full-screen hold.
// On the desktop nothing else reads the count.
namespace velto {

class NoCapture {
public:
    static int count();
    static void hold();
    // Only while held: a release without a hold gives back no full-screen hold.
    static void release();
};

}  // namespace velto
