#pragma once
// The transcriber's settings card: whether its model is ready (installing the Whisper model on
// request), a five-second test through it, the transcription switches and the language, and
// the extra rows the settings page gives. With the on-device English model there is nothing
// to install, and the card says that the model understands English only.
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

class TranscriptionSettings;
class VeltoFolds;
class WhisperTranscriber;

class TranscriberCard : public QWidget {
    Q_OBJECT
public:
    using ExtraRow = std::function<QWidget*(QWidget* parent)>;

    TranscriberCard(VeltoFolds& folds, QString foldKey, std::vector<ExtraRow> extraRows,
                    TranscriptionSettings& settings, WhisperTranscriber& transcriber, QWidget* parent = nullptr);

    bool isLoaded() const { return loaded_; }
    // Opens the test dialog, as its button does.
    void openTest();

private:
    void refresh();
    void rebuild();
    QWidget* body(QWidget* parent);
    void install();

    VeltoFolds& folds_;
    QString foldKey_;
    std::vector<ExtraRow> extraRows_;
    TranscriptionSettings& settings_;
    WhisperTranscriber& transcriber_;
    bool loaded_ = false;
    bool installed_ = false;
    std::optional<QString> problem_;
    bool installing_ = false;
    qint64 received_ = 0;
    qint64 total_ = 0;
    std::optional<QString> installError_;
    QWidget* card_ = nullptr;
};

}  // namespace velto
