#pragma once
// Shared by the sound recorder's tests: a live transcript that plays from a script, PCM made
// from sample values, what ffprobe reads of a file, and a cap on the size of the files written.
#include "sound_recorder/src/live_transcript_feed.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace velto::testing {

class ScriptedTranscript : public LiveTranscriptFeed {
public:
    bool beginAnswer = true;
    std::shared_ptr<Completion<>> beginGate;  // begin waits for it while set
    QByteArray added;
    int adds = 0;
    int finishes = 0;
    int cancels = 0;
    QStringList kept;
    QString keepAnswer;  // empty: the path it was given

    QCoro::Task<bool> begin() override {
        if (auto gate = beginGate) co_await gate->wait();
        co_return beginAnswer;
    }
    void add(const QByteArray& pcm) override {
        added += pcm;
        ++adds;
    }
    void finish() override { ++finishes; }
    void cancel() override { ++cancels; }
    QCoro::Task<QString> keep(QString wavPath) override {
        kept.append(wavPath);
        co_return keepAnswer.isEmpty() ? wavPath : keepAnswer;
    }
};

inline QByteArray pcmOf(const std::vector<qint16>& samples) {
    QByteArray bytes(qsizetype(samples.size()) * 2, '\0');
    for (size_t i = 0; i < samples.size(); ++i) qToLittleEndian(samples[i], bytes.data() + i * 2);
    return bytes;
}

inline std::vector<qint16> samplesOf(const QByteArray& pcm) {
    std::vector<qint16> samples;
    for (qsizetype at = 0; at + 1 < pcm.size(); at += 2) samples.push_back(qFromLittleEndian<qint16>(pcm.constData() + at));
    return samples;
}

// The first stream of `path` as ffprobe reads it (codec_name, sample_rate, channels, …) with
// the format's duration as "duration"; empty when ffprobe cannot read it.
inline QJsonObject probeSound(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                            QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return {};
    const QJsonObject all = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    const QJsonArray streams = all.value(QStringLiteral("streams")).toArray();
    if (streams.isEmpty()) return {};
    QJsonObject stream = streams.first().toObject();
    stream.insert(QStringLiteral("duration"), all.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")));
    return stream;
}

inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// While it lives, no file of this process grows past `bytes`: a write beyond fails as on a full
// disk (EFBIG, with the signal that would end the process ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

// The sample bytes a WAV's header says it holds.
inline quint32 headerDataBytes(const QByteArray& wav) {
    return wav.size() < 44 ? 0 : qFromLittleEndian<quint32>(wav.constData() + 40);
}

}  // namespace velto::testing
