/*
 * Passes the app's start-up and hide calls on to the one shared WhisperTranscriber, created at
 * first use.
 */
#include "transcriber/src/velto_transcriber.h"

#include "transcriber/src/whisper_transcriber.h"

namespace velto {

QCoro::Task<> VeltoTranscriber::ensureModel() { return WhisperTranscriber::instance().ensureDefaultModel(); }

void VeltoTranscriber::releaseModel() { WhisperTranscriber::instance().releaseModel(); }

}  // namespace velto
