#include "chat_advanced/src/addons/dictation.h"

#include "live_transcriber/src/live_transcriber.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

namespace {

const QString kNoRecogniser = QStringLiteral(
    "Voice typing needs the phone's speech recogniser, which isn't available here. You can still record a voice note.");
const QString kBusy = QStringLiteral("Voice typing is busy while a voice note records.");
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

namespace {

// The words dictation wrote into the composer, kept apart from what the member types around or
// over them: each result replaces only the span dictation wrote last, and the span moves with
// the member's edits before it.
class DictatedSpan {
public:
    DictatedSpan(std::shared_ptr<TextController> composer, LiveTranscriber& transcriber)
        : composer_(std::move(composer)), transcriber_(transcriber), seen_(composer_->text()),
          start_(int(seen_.size())) {
        watch_ = QObject::connect(composer_.get(), &TextController::changed, composer_.get(), [this] { edited(); });
    }
    ~DictatedSpan() { QObject::disconnect(watch_); }

    void write(const QString& words, bool final) {
        if (!over_) {
            const QStringList all = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString rest = all.mid(kept_).join(QLatin1Char(' '));
            const QString text = composer_->text();
            const QString piece = rest.isEmpty() ? rest : dictationBase(text.left(start_)).mid(start_) + rest;
            written_ = int(all.size());
            replace(text, piece);
        }
        if (final) end();
    }

private:
    void replace(const QString& text, const QString& piece) {
        const int end = start_ + int(span_.size());
        const int shift = int(piece.size() - span_.size());
        const QString next = text.left(start_) + piece + text.mid(end);
        // The caret follows the words only while it stands at their end.
        auto moved = [&](int at) {
            if (at == end) return start_ + int(piece.size());
            if (at > end) return at + shift;
            return qMin(at, start_ + int(piece.size()));
        };
        const TextSelection was = composer_->selection();
        span_ = piece;
        seen_ = next;
        composer_->setValue(TextValue{next, TextSelection{moved(was.base), moved(was.extent)}});
    }

    void edited() {
        const QString now = composer_->text();
        if (over_ || now == seen_) return;
        const QString was = seen_;
        seen_ = now;
        // A send (or the member clearing the box) ends dictation: nothing comes back.
        if (now.isEmpty()) {
            end();
            transcriber_.stop();
            return;
        }
        const int shorter = int(qMin(was.size(), now.size()));
        int head = 0;
        while (head < shorter && was.at(head) == now.at(head)) ++head;
        int tail = 0;
        while (tail < shorter - head && was.at(was.size() - 1 - tail) == now.at(now.size() - 1 - tail)) ++tail;
        const int wasEnd = int(was.size()) - tail;  // [head, wasEnd) was replaced by [head, nowEnd)
        const int nowEnd = int(now.size()) - tail;
        const int spanEnd = start_ + int(span_.size());
        // At the very place dictation started, before any word came, the member types after them.
        if (wasEnd <= start_ && (head < start_ || !span_.isEmpty())) {
            start_ += nowEnd - wasEnd;
        } else if (head >= spanEnd) {
            // After the words: they stay as they are.
        } else {
            // The member changed dictated words: they are theirs now, and later words go after them.
            start_ = wasEnd <= spanEnd ? spanEnd + (nowEnd - wasEnd) : nowEnd;
            span_.clear();
            kept_ = written_;
        }
    }

    void end() {
        over_ = true;
        QObject::disconnect(watch_);
    }

    std::shared_ptr<TextController> composer_;
    LiveTranscriber& transcriber_;
    QString seen_;    // the composer's text as dictation last saw it
    int start_ = 0;   // where the span dictation owns begins
    QString span_;    // what dictation wrote there last
    int written_ = 0; // words of the last result
    int kept_ = 0;    // leading words of each result that the member has taken over
    bool over_ = false;
    QMetaObject::Connection watch_;
};

}  // namespace

QCoro::Task<> dictateMessage(QWidget*, ChatHandle handle, LiveTranscriber& transcriber) {
    if (transcriber.listening()) {
        transcriber.stop();
        co_return;
    }
    if (transcriber.recording()) {
        handle.say(kBusy);
        co_return;
    }
    if (!transcriber.available()) {
        handle.say(kNoRecogniser);
        co_return;
    }
    std::shared_ptr<TextController> composer = handle.composerText;
    std::shared_ptr<DictatedSpan> span = composer ? std::make_shared<DictatedSpan>(composer, transcriber) : nullptr;
    const std::function<void(const QString&)> say = handle.say;
    transcriber.start(
        [span](const QString& words, bool final) {
            if (span) span->write(words, final);
        },
        [say](LiveTranscriber::Trouble trouble) {
            if (!say) return;
            if (trouble == LiveTranscriber::Trouble::busy) say(kBusy);
            else say(trouble == LiveTranscriber::Trouble::noRecogniser ? kNoRecogniser : kWouldNotStart);
        });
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
    // The member keeps typing in the composer box while it listens.
    setProperty("keepsComposerBox", true);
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
