#include "live_transcriber/src/live_transcriber.h"

#include "live_transcriber/src/sphinx_listener.h"
#include "platform/src/microphone_input.h"
#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/english_model.h"

#include <QMetaObject>

namespace velto {

LiveTranscriber::LiveTranscriber(std::function<QString()> modelFolder, QObject* parent)
    : Listenable(parent), modelFolder_(std::move(modelFolder)) {}

LiveTranscriber::~LiveTranscriber() {
    if (input_) input_->stop();
    thread_.quit();
    thread_.wait();
    delete listener_;
}

LiveTranscriber& LiveTranscriber::instance() {
    static LiveTranscriber transcriber(&EnglishModel::folder);
    return transcriber;
}

bool LiveTranscriber::available() {
    if (tried_) return works_;
    tried_ = true;
    std::unique_ptr<SphinxDecoder> decoder = SphinxDecoder::load(modelFolder_(), QStringLiteral("live transcriber init"));
    works_ = decoder != nullptr;
    if (!works_) return false;
    listener_ = new SphinxListener(std::move(decoder));
    listener_->moveToThread(&thread_);
    connect(listener_, &SphinxListener::heard, this, [this](const QString& words) { heard(words, false); });
    connect(listener_, &SphinxListener::enough, this, &LiveTranscriber::stop);
    thread_.start();
    return true;
}

bool LiveTranscriber::start(OnWords onWords) {
    if (!available()) return false;
    if (listening_) return true;
    onWords_ = std::move(onWords);
    words_.clear();
    auto input = std::make_unique<MicrophoneInput>();
    try {
        input->start(SphinxDecoder::sampleRate, 1);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("live transcriber listen: ") + QString::fromUtf8(error.what()));
        onWords_ = {};
        emit changed();
        return false;
    }
    QMetaObject::invokeMethod(listener_, &SphinxListener::begin, Qt::BlockingQueuedConnection);
    // Queued onto the listener's thread, in the order the device delivered them.
    connect(input.get(), &MicrophoneInput::heard, listener_, &SphinxListener::feed);
    input_ = std::move(input);
    listening_ = true;
    emit changed();
    return true;
}

void LiveTranscriber::heard(const QString& words, bool final) {
    if (!listening_ && !final) return;
    words_ = words;
    if (onWords_) onWords_(words_, final);
    emit changed();
}

void LiveTranscriber::stop() {
    if (!listening_) return;
    listening_ = false;
    input_->stop();  // hands on what the device still held
    input_.reset();
    // After the chunks already queued: the decoder ends the utterance on its thread.
    QString final;
    QMetaObject::invokeMethod(listener_, [this] { return listener_->end(); }, Qt::BlockingQueuedConnection, &final);
    heard(final, true);
    onWords_ = {};
    emit changed();
}

}  // namespace velto
