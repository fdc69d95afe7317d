#pragma once
// The transcriber package's entry points for the app's start-up: install the default Whisper
// model a little after the first frame, and free the loaded model when the app is hidden.
#include <qcoro/qcorotask.h>

namespace velto {

class VeltoTranscriber {
public:
    // Installs the default model on the one Whisper transcriber; never fails.
    static QCoro::Task<> ensureModel();
    // Frees the model the one Whisper transcriber holds loaded; never fails.
    static void releaseModel();
};

}  // namespace velto
