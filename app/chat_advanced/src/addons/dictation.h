#pragma once
// The composer's "Dictate" tool: what the member says is typed after the composer's text, with
// a slim bar of the words and a "Stop" button while the on-device recogniser listens. What the
// member types, pastes or fixes meanwhile stays as they left it.
#include "chat_ui/src/extensions/chat_items.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>


namespace velto {

class ElidedText;
class LiveTranscriber;

// The composer's text when dictation starts, with one blank added unless it is empty or ends in
// a blank or a line break.
QString dictationBase(const QString& text);

// Starts dictation into the handle's composer, or stops it when it listens already.
QCoro::Task<> dictateMessage(QWidget* context, ChatHandle handle);
QCoro::Task<> dictateMessage(QWidget* context, ChatHandle handle, LiveTranscriber& transcriber);

ChatComposerTool dictateTool();

// The bar in the composer while the recogniser listens; it closes itself once it stopped.
class DictationBar : public QWidget {
    Q_OBJECT
public:
    DictationBar(LiveTranscriber& transcriber, std::function<void()> close, QWidget* parent = nullptr);

private:
    void redraw();

    LiveTranscriber& transcriber_;
    std::function<void()> close_;
    bool closed_ = false;
    ElidedText* words_ = nullptr;
};

}  // namespace velto
