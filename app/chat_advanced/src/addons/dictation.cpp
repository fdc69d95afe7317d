#include "chat_advanced/src/addons/dictation.h"

#include "live_transcriber/src/live_transcriber.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

namespace {

const QString kNoRecogniser = QStringLiteral(
    "Voice typing needs the phone's speech recogniser, which isn't available here. You can still record a voice note.");
const QString kWouldNotStart =
    QStringLiteral("Could not start voice typing. Try again, or record a voice note (it is written down afterwards).");

}  // namespace

QString dictationBase(const QString& text) {
    if (text.isEmpty() || text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\n'))) return text;
    return text + QLatin1Char(' ');
}

QCoro::Task<> dictateMessage(QWidget* context, ChatHandle handle) {
    co_await dictateMessage(context, std::move(handle), LiveTranscriber::instance());
}

QCoro::Task<> dictateMessage(QWidget*, ChatHandle handle, LiveTranscriber& transcriber) {
    if (transcriber.listening()) {
        transcriber.stop();
        co_return;
    }
    if (!transcriber.available()) {
        handle.say(kNoRecogniser);
        co_return;
    }
    std::shared_ptr<TextController> composer = handle.composerText;
    const QString base = dictationBase(composer ? composer->text() : QString());
    const bool started = transcriber.start([composer, base](const QString& words, bool) {
        if (!composer) return;
        const QString text = base + words;
        composer->setValue(TextValue{text, TextSelection::collapsed(int(text.size()))});
    });
    if (!started) {
        handle.say(kWouldNotStart);
        co_return;
    }
    if (!handle.setComposerBar) co_return;
    const std::function<void(ChatComposerBar)> setBar = handle.setComposerBar;
    setBar([&transcriber, setBar](QWidget* parent) -> QWidget* {
        return new DictationBar(transcriber, [setBar] { setBar({}); }, parent);
    });
}

ChatComposerTool dictateTool() {
    ChatComposerTool tool;
    tool.icon = QStringLiteral("record_voice_over");
    tool.hint = QStringLiteral("Dictate a message");
    tool.label = QStringLiteral("Dictate");
    tool.run = [](QWidget* context, const ChatHandle& handle) { return dictateMessage(context, handle); };
    return tool;
}

DictationBar::DictationBar(LiveTranscriber& transcriber, std::function<void()> close, QWidget* parent)
    : QWidget(parent), transcriber_(transcriber), close_(std::move(close)) {
    setAccessibleName(QStringLiteral("Dictation"));
    const Theme& theme = Theme::of(this);
    setAutoFillBackground(true);
    QPalette tint = palette();
    tint.setColor(QPalette::Window, theme.scheme.tertiaryContainer.value_or(theme.scheme.surface));
    tint.setColor(QPalette::WindowText, theme.scheme.onTertiaryContainer.value_or(theme.scheme.onSurface));
    setPalette(tint);
    auto* row = new QHBoxLayout(this);
    const int gap = theme.metrics.spacing.s;
    row->setContentsMargins(theme.metrics.spacing.m, gap, gap, gap);
    row->setSpacing(gap);
    auto* mic = new QLabel(this);
    mic->setPixmap(VeltoIcons::pixmap(QStringLiteral("mic"), theme.metrics.padding.popButtonIconSide,
                                      theme.scheme.onTertiaryContainer.value_or(theme.scheme.onSurface)));
    row->addWidget(mic);
    words_ = new ElidedText(QString(), 1, this);
    words_->setAccessibleName(QStringLiteral("Heard words"));
    words_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(words_, 1);
    auto* stop = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Stop"), {}, this);
    stop->setAccessibleName(QStringLiteral("Stop"));
    connect(stop, &QPushButton::clicked, this, [this] { transcriber_.stop(); });
    row->addWidget(stop);
    connect(&transcriber_, &Listenable::changed, this, [this] { redraw(); });
    redraw();
}

void DictationBar::redraw() {
    const QString words = transcriber_.words().trimmed();
    QFont font = words_->font();
    font.setItalic(words.isEmpty());
    words_->setFont(font);
    const QString shown = words.isEmpty() ? QStringLiteral("Listening… speak now") : words;
    words_->setText(shown);
    words_->setToolTip(shown);
    if (transcriber_.listening() || closed_) return;
    closed_ = true;
    // Not while the composer draws this bar: after the frame.
    Deferred::afterThisFrame([close = close_] {
        if (close) close();
    });
}

}  // namespace velto
