#pragma once
// The live decoder on a thread of its own, so that loading and decoding never hold the UI loop:
// it loads the model once, takes PCM chunks in order and reports the words so far when they change, and whether the member
// has gone quiet or spoken for too long.
#include "transcriber/src/english_model.h"

#include <QObject>
#include <memory>
#include <vector>

namespace velto {

class SphinxListener : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 silenceSamples = 4 * SphinxDecoder::sampleRate;
    static constexpr qint64 longestSamples = 120 * SphinxDecoder::sampleRate;

    // Loads the model from `folder` unless it is loaded; false when it cannot be.
    bool load(const QString& folder);
    // `session` comes back with every word heard, so that late words of an utterance that
    // ended reach no one.
    void begin(int session);
    void feed(const QByteArray& pcm);
    // The final words.
    QString end();
    // The timed words of the utterance that ended last.
    const std::vector<SphinxDecoder::Word>& timedWords() const { return timed_; }

signals:
    void heard(int session, QString words);
    // The words did not change for 4 s, or 120 s have been heard.
    void enough();

private:
    std::unique_ptr<SphinxDecoder> decoder_;
    QString words_;
    std::vector<SphinxDecoder::Word> timed_;
    int session_ = 0;
    qint64 samples_ = 0;
    qint64 lastChange_ = 0;
    bool running_ = false;
};

}  // namespace velto
