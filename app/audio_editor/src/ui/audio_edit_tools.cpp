/*
 * Builds the buttons of the Edit and Effects cards and turns each press into a piece list or an
 * FFmpeg filter for the page to render. Most tools read the selection or play line and call the
 * page's `step`, which runs as an action of its own. Tools with several stages start the action on
 * the runner themselves and call `renderStep` inside it, because a second action would be refused
 * while the first runs. Tools that ask something first do so outside any action, so the page isn't
 * busy while the dialog is open.
 */
#include "audio_editor/src/ui/audio_edit_tools.h"

#include "audio_editor/src/ui/audio_edit_dialogs.h"
#include "audio_editor/src/ui/audio_edit_page.h"
#include "ffmpeg/src/audio_operations.h"
#include "media/src/ui/open_file_dialog.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

// Any channel count but 1 gives stereo, including the 0 the page reports before a sound is loaded.
QString layoutOf(const AudioEditPage& page) {
    return page.channels() == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
}

// Words for the dialog prompts, matching the range that `effect` falls back to when nothing is
// selected.
QString wholeOrSelection(const AudioEditPage& page) {
    return page.selection() ? QStringLiteral("the selection") : QStringLiteral("the whole sound");
}

const FileTypeGroup sounds{
    .label = QStringLiteral("Sounds"),
    .mimeTypes = {QStringLiteral("audio/*")},
    .uniformTypes = {QStringLiteral("public.audio")},
    .extensions = {"m4a", "mp3", "aac", "wav", "ogg", "opus", "flac", "mp4"},
};

}  // namespace

// Both bodies are built here, which calls `page_.setup()` and fills `tools_` and `mono_`. The
// page's setup must therefore be in place before this runs, and `redraw` may be called only
// afterwards.
AudioEditTools::AudioEditTools(AudioEditPage& page, AudioEditRunner& runner, QWidget* parent)
    : QObject(parent), page_(page), runner_(runner) {
    editCard_ = new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("audio_edit.tools.edit"),
                                  {.icon = QStringLiteral("content_cut"), .title = QStringLiteral("Edit"),
                                   .subtitle = QStringLiteral("Cut, copy, paste, delete, trim, silence, split"),
                                   .body = editBody(parent)},
                                  std::nullopt, false, parent);
    effectsCard_ = new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("audio_edit.tools.effects"),
                                     {.icon = QStringLiteral("auto_fix_high"), .title = QStringLiteral("Effects"),
                                      .subtitle = QStringLiteral("Fades, loudness, noise, bass and treble, echo and more"),
                                      .body = effectsBody(parent)},
                                     std::nullopt, false, parent);
}

// Adds the button to the layout `parent` already has, so a layout must be set on it first. Being
// listed in `tools_` is what lets `redraw` disable the button during an action.
QPushButton* AudioEditTools::tool(QWidget* parent, const QString& icon, const QString& label, std::function<void()> action) {
    auto* button = new VeltoButton(VeltoButton::Kind::outlined, label, icon, parent);
    button->setIconSize(QSize(18, 18));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, std::move(action));
    tools_.push_back(button);
    parent->layout()->addWidget(button);
    return button;
}

QWidget* AudioEditTools::editBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    new FlowLayout(body);  // 8 between buttons and between lines
    tool(body, QStringLiteral("content_cut"), QStringLiteral("Cut"), [this] { copy(true); });
    tool(body, QStringLiteral("content_copy"), QStringLiteral("Copy"), [this] { copy(false); });
    tool(body, QStringLiteral("content_paste"), QStringLiteral("Paste"), [this] { paste(); });
    tool(body, QStringLiteral("delete"), QStringLiteral("Delete"), [this] { removeSelection(); });
    tool(body, QStringLiteral("crop"), QStringLiteral("Keep only the selection"), [this] { keepSelection(); });
    tool(body, QStringLiteral("volume_off"), QStringLiteral("Silence"), [this] { silenceSelection(); });
    tool(body, QStringLiteral("space_bar"), QStringLiteral("Put in silence"), [this] { putInSilence(); });
    tool(body, QStringLiteral("library_music"), QStringLiteral("Add a sound"), [this] { addSound(); });
    // Both tools hand their result to `keepAsNew`, and call it without a check of their own.
    // Leaving the buttons out when there is no receiver is what keeps that call valid.
    if (page_.setup().keepAsNew) {
        tool(body, QStringLiteral("call_split"), QStringLiteral("Split at the play line"), [this] { split(); });
        tool(body, QStringLiteral("save_as"), QStringLiteral("Selection as a new sound"), [this] { selectionAsNew(); });
    }
    return body;
}

QWidget* AudioEditTools::effectsBody(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body);
    auto* note = new QLabel(QStringLiteral("Each works on the selection, or on the whole sound when nothing is selected."), body);
    note->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.scheme.onSurface).applyTo(note);
    column->addWidget(note);
    column->addSpacing(theme.metrics.spacing.s);
    auto* buttons = new QWidget(body);
    new FlowLayout(buttons);
    column->addWidget(buttons);
    // For effects that need no question: the press goes straight to `effect`. The inner lambda
    // copies the strings, because the references point to temporaries that are gone long before a
    // click.
    const auto plain = [this, buttons](const QString& icon, const QString& label, const QString& busy, const QString& filter) {
        tool(buttons, icon, label, [this, busy, filter] { effect(busy, filter); });
    };
    tool(buttons, QStringLiteral("trending_up"), QStringLiteral("Fade in"), [this] { fade(true); });
    tool(buttons, QStringLiteral("trending_down"), QStringLiteral("Fade out"), [this] { fade(false); });
    // loudnorm can raise the sample rate to 192 kHz while it works, so aresample brings its output
    // back to 44100.
    plain(QStringLiteral("equalizer"), QStringLiteral("Normalize"), QStringLiteral("Normalizing…"),
          QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=11,aresample=44100"));
    tool(buttons, QStringLiteral("volume_up"), QStringLiteral("Louder or quieter"), [this] { louderOrQuieter(); });
    // The threshold is a linear level: 0.1 is -20 dB. A peak at 0 dB is 20 dB over it, which a
    // ratio of 4 cuts to 5 dB over, so -15 dB; the makeup of 2 doubles the amplitude, about 6 dB,
    // and the peak ends near -9 dB.
    plain(QStringLiteral("compress"), QStringLiteral("Even out loudness"), QStringLiteral("Evening out…"),
          QStringLiteral("acompressor=threshold=0.1:ratio=4:attack=5:release=200:makeup=2"));
    plain(QStringLiteral("blur_on"), QStringLiteral("Reduce noise"), QStringLiteral("Taking out noise…"),
          QStringLiteral("afftdn=nr=12:nf=-40"));
    // Takes away up to 24 dB instead of 12 and assumes a noise floor 10 dB higher, so more of the
    // quiet sound is treated as noise.
    plain(QStringLiteral("blur_off"), QStringLiteral("Reduce noise (strong)"), QStringLiteral("Taking out noise…"),
          QStringLiteral("afftdn=nr=24:nf=-30"));
    plain(QStringLiteral("air"), QStringLiteral("Remove rumble"), QStringLiteral("Taking out rumble…"),
          QStringLiteral("highpass=f=80"));
    plain(QStringLiteral("blur_linear"), QStringLiteral("Remove hiss"), QStringLiteral("Taking out hiss…"),
          QStringLiteral("lowpass=f=7000"));
    // Filters run from left to right: the lows under about 100 Hz are taken down first, then a
    // band around 3000 Hz is raised by 4 dB.
    plain(QStringLiteral("record_voice_over"), QStringLiteral("Clearer voice"), QStringLiteral("Making the voice clearer…"),
          QStringLiteral("highpass=f=100,equalizer=f=3000:t=q:w=1:g=4"));
    tool(buttons, QStringLiteral("tune"), QStringLiteral("Bass and treble"), [this] { bassAndTreble(); });
    tool(buttons, QStringLiteral("speed"), QStringLiteral("Speed"), [this] { speed(); });
    plain(QStringLiteral("surround_sound"), QStringLiteral("Echo"), QStringLiteral("Adding echo…"),
          QStringLiteral("aecho=0.8:0.85:250:0.35"));
    // Three short repeats, after 40, 70 and 110 ms, blend into the sound where the single 250 ms
    // one of Echo is heard apart. The delays and decays pair up by position, so both lists need
    // the same number of entries.
    plain(QStringLiteral("meeting_room"), QStringLiteral("Room"), QStringLiteral("Adding a room…"),
          QStringLiteral("aecho=0.8:0.9:40|70|110:0.3|0.25|0.2"));
    plain(QStringLiteral("swap_horiz"), QStringLiteral("Reverse"), QStringLiteral("Reversing…"), QStringLiteral("areverse"));
    // `start_periods=1` trims the silence at the beginning. The negative `stop_periods` makes the
    // filter carry on after each pause instead of ending the sound at the first one. Gaps shorter
    // than half a second stay, so speech keeps its rhythm.
    plain(QStringLiteral("content_cut"), QStringLiteral("Remove pauses"), QStringLiteral("Taking out pauses…"),
          QStringLiteral("silenceremove=start_periods=1:start_threshold=-45dB:stop_periods=-1:stop_duration=0.5:"
                         "stop_threshold=-45dB"));
    // Kept in a field because `redraw` hides this button when the sound has a single channel.
    mono_ = tool(buttons, QStringLiteral("speaker"), QStringLiteral("Make mono"), [this] { makeMono(); });
    return body;
}

void AudioEditTools::redraw() {
    for (QPushButton* button : tools_) button->setEnabled(!page_.isBusy());
    mono_->setVisible(page_.channels() > 1);
}

void AudioEditTools::needSelection() {
    NotificationBar::show(&page_, QStringLiteral("Select part of the sound first: drag across the waveform."));
}

// Cut is a copy followed by a delete within one action, so one Cancel covers both. The range is
// taken by value before the action starts, so both stages work on the same span even if the page's
// selection changes meanwhile.
void AudioEditTools::copy(bool thenDelete) {
    const std::optional<MsRange> chosen = page_.selection();
    if (!chosen) return needSelection();
    const MsRange range = *chosen;
    runner_.run(thenDelete ? QStringLiteral("Cutting…") : QStringLiteral("Copying…"), [this, range, thenDelete]() -> QCoro::Task<> {
        // Throws when the disk is too full, before the clip's file is begun; the runner shows the
        // sentence as the error text.
        page_.ensureRoom();
        const QString out = page_.work().fresh(QStringLiteral("clip"));
        auto rendering = guarded(&page_, runAudioGraph({page_.currentWav()},
                                                       soundGraph(SoundSteps::keep(range.start, range.end), layoutOf(page_),
                                                                  page_.length()),
                                                       out, runner_.cancelToken()));
        co_await rendering;
        // The clip is replaced only once its file is rendered, so a failed or cancelled render
        // leaves the earlier clip ready to paste.
        page_.work().setClip(out);
        page_.keepDraft();
        if (thenDelete) {
            // The play line goes to where the two sides now meet: cutting 2000 to 5000 out of
            // 10000 ms leaves 7000 ms with the line at 2000.
            auto stepping = guarded(&page_, page_.renderStep(SoundSteps::remove(range.start, range.end), {.moveTo = range.start}));
            co_await stepping;
        } else {
            NotificationBar::show(&page_, QStringLiteral("Copied. Paste puts it at the play line."));
        }
    });
}

// Shared by Paste and Add a sound. A selection of 3000 to 4000 gives that span to be replaced;
// without one, both ends are the play line and nothing is taken out. The line ends at the start of
// the new piece, so Play begins with it.
void AudioEditTools::insert(const QString& label, const QString& path) {
    const std::optional<MsRange> selection = page_.selection();
    const qint64 at = selection ? selection->start : page_.playLine();
    const qint64 to = selection ? selection->end : page_.playLine();
    page_.step(label, SoundSteps::paste(at, to), {.moveTo = at, .other = path});
}

// The clip is a file path held by the sound's history, not the system clipboard, so a sound copied
// in another program isn't found here.
void AudioEditTools::paste() {
    if (!page_.clip()) {
        NotificationBar::show(&page_, QStringLiteral("Nothing copied yet: Copy or Cut first."));
        return;
    }
    insert(QStringLiteral("Pasting…"), *page_.clip());
}

void AudioEditTools::removeSelection() {
    const std::optional<MsRange> s = page_.selection();
    if (!s) return needSelection();
    page_.step(QStringLiteral("Deleting…"), SoundSteps::remove(s->start, s->end), {.moveTo = s->start});
}

// The kept part starts at 0 in the new state, so the old position of the play line no longer
// applies.
void AudioEditTools::keepSelection() {
    const std::optional<MsRange> s = page_.selection();
    if (!s) return needSelection();
    page_.step(QStringLiteral("Trimming…"), SoundSteps::keep(s->start, s->end), {.moveTo = 0});
}

// Selects the same range again, so a further tool can be used on the stretch just silenced.
void AudioEditTools::silenceSelection() {
    const std::optional<MsRange> s = page_.selection();
    if (!s) return needSelection();
    page_.step(QStringLiteral("Silencing…"), SoundSteps::silence(s->start, s->end), {.select = s});
}

void AudioEditTools::putInSilence() {
    // Checked before asking, since a step asked for during an action would be dropped and the
    // answer lost.
    if (page_.isBusy()) return;
    startOwnedTask(&page_, QStringLiteral("audio edit"), [this]() -> QCoro::Task<> {
        // From 0.5 to 10 in 19 divisions gives stops half a second apart.
        auto asking = guarded(&page_, askNumber(&page_, {.divisions = 19,
                                                         .label = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral(" s"); },
                                                         .title = QStringLiteral("Put in silence"),
                                                         .prompt = QStringLiteral("Seconds of silence at the play line"),
                                                         .max = 10,
                                                         .min = 0.5,
                                                         .initial = 1}));
        const std::optional<double> seconds = co_await asking;
        if (!seconds) co_return;
        // Rounds to whole milliseconds, the unit of the piece list. With 1.5 chosen and the play
        // line at 4000, this is 1500 and the new silence is selected from 4000 to 5500.
        const qint64 ms = roundMs(*seconds * 1000);
        const qint64 at = page_.playLine();
        page_.step(QStringLiteral("Putting in silence…"), SoundSteps::insertSilence(at, ms), {.select = MsRange{at, at + ms}});
    });
}

void AudioEditTools::addSound() {
    if (page_.isBusy()) return;
    startOwnedTask(&page_, QStringLiteral("audio edit"), [this]() -> QCoro::Task<> {
        auto choosing = guarded(&page_, OpenFileDialog::chooseOne(sounds, QStringLiteral("Add")));
        const std::optional<QString> path = co_await choosing;
        // No path means that nothing was chosen, so the sound stays as it is. `insert` reads the
        // selection and play line now, after the dialog, not when the button was pressed.
        if (path) insert(QStringLiteral("Adding the sound…"), *path);
    });
}

void AudioEditTools::split() {
    const qint64 at = page_.playLine();
    // Each part must get at least 100 ms. In a sound of 200 ms only 100 passes, and in a shorter
    // one no position does, so the notice is shown wherever the line stands.
    if (at < 100 || at > page_.length() - 100) {
        NotificationBar::show(&page_, QStringLiteral("Put the play line where it should split: tap there."));
        return;
    }
    // The order protects the sound: the part after the line is written and handed over first, and
    // only then does a step drop it from the sound being edited. If either earlier stage fails,
    // the exception skips that step and the edited sound keeps its full length.
    runner_.run(QStringLiteral("Splitting…"), [this, at]() -> QCoro::Task<> {
        auto making = guarded(&page_, editAudio({.path = page_.currentWav(),
                                                 .start = std::chrono::milliseconds(at),
                                                 .end = std::chrono::milliseconds(page_.length())},
                                                runner_.cancelToken()));
        const QString after = co_await making;
        auto handing = guarded(&page_, page_.setup().keepAsNew(after));
        co_await handing;
        auto stepping = guarded(&page_, page_.renderStep(SoundSteps::keep(0, at), {.moveTo = 0}));
        co_await stepping;
        NotificationBar::show(&page_, QStringLiteral("Split: the part after is its own sound."));
    });
}

// Writes the range to a file of its own and hands it over. There is no `renderStep`, so the sound
// being edited and its undo history stay as they were.
void AudioEditTools::selectionAsNew() {
    const std::optional<MsRange> s = page_.selection();
    if (!s) return needSelection();
    const MsRange range = *s;
    runner_.run(QStringLiteral("Saving the selection…"), [this, range]() -> QCoro::Task<> {
        auto making = guarded(&page_, editAudio({.path = page_.currentWav(),
                                                 .start = std::chrono::milliseconds(range.start),
                                                 .end = std::chrono::milliseconds(range.end)},
                                                runner_.cancelToken()));
        const QString part = co_await making;
        auto handing = guarded(&page_, page_.setup().keepAsNew(part));
        co_await handing;
        NotificationBar::show(&page_, QStringLiteral("Saved as a new sound."));
    });
}

void AudioEditTools::fade(bool in) {
    const qint64 length = page_.length();
    // Without a selection the fade covers the first or last two seconds: for 90000 ms, fading out
    // takes 88000 to 90000. The bounds keep the range inside a shorter sound, so 1500 ms fades
    // from 0 to 1500 either way. The filter gets the range's length, so the ramp spans exactly
    // that stretch.
    const MsRange range = page_.selection().value_or(in ? MsRange{0, std::min<qint64>(length, 2000)}
                                                        : MsRange{std::max<qint64>(length - 2000, 0), length});
    const QString filter = in ? SoundEffects::fadeIn(range.length()) : SoundEffects::fadeOut(range.length());
    // Passes on the page's own selection, not `range`, so the two-second default doesn't turn into
    // a selection the user never made.
    page_.step(in ? QStringLiteral("Fading in…") : QStringLiteral("Fading out…"),
               SoundSteps::effect(range.start, range.end, filter), {.select = page_.selection()});
}

// The common end of the effect tools other than the fades and mono. The range is read at the call,
// so for tools with a dialog it is the selection at the time of the answer.
void AudioEditTools::effect(const QString& label, const QString& filter) {
    const MsRange range = page_.selection().value_or(MsRange{0, page_.length()});
    page_.step(label, SoundSteps::effect(range.start, range.end, filter), {.select = page_.selection()});
}

void AudioEditTools::louderOrQuieter() {
    if (page_.isBusy()) return;
    startOwnedTask(&page_, QStringLiteral("audio edit"), [this]() -> QCoro::Task<> {
        // From -20 to 20 in 40 divisions gives stops of 1 dB.
        auto asking = guarded(&page_, askNumber(&page_, {.divisions = 40,
                                                         .label = decibelLabel,
                                                         .title = QStringLiteral("Louder or quieter"),
                                                         .prompt = QStringLiteral("Change ") + wholeOrSelection(page_) +
                                                                   QStringLiteral(" by"),
                                                         .max = 20,
                                                         .min = -20,
                                                         .initial = 6}));
        const std::optional<double> db = co_await asking;
        // `roundMs` serves here as plain rounding to a whole number of decibels. A change that
        // rounds to 0 is dropped, so no state that sounds the same is added to the undo history.
        if (!db || roundMs(*db) == 0) co_return;
        effect(*db > 0 ? QStringLiteral("Making it louder…") : QStringLiteral("Making it quieter…"),
               SoundEffects::gain(double(roundMs(*db))));
    });
}

void AudioEditTools::bassAndTreble() {
    if (page_.isBusy()) return;
    startOwnedTask(&page_, QStringLiteral("audio edit"), [this]() -> QCoro::Task<> {
        auto asking = guarded(&page_, askEqualizer(&page_));
        const std::optional<std::pair<double, double>> gains = co_await asking;
        if (!gains) co_return;
        const qint64 bass = roundMs(gains->first);
        const qint64 treble = roundMs(gains->second);
        // Only when both gains round to 0 is there nothing to do; with bass 3 and treble 0 the
        // step still runs.
        if (bass == 0 && treble == 0) co_return;
        effect(QStringLiteral("Changing bass and treble…"), SoundEffects::equalizer(double(bass), double(treble)));
    });
}

void AudioEditTools::speed() {
    if (page_.isBusy()) return;
    startOwnedTask(&page_, QStringLiteral("audio edit"), [this]() -> QCoro::Task<> {
        // From 0.5 to 2 in 30 divisions gives stops of 0.05, so 1.25 and exactly 1 can both be
        // chosen.
        auto asking = guarded(&page_, askNumber(&page_, {.divisions = 30,
                                                         .label = [](double v) { return QString::number(v, 'f', 2) + QStringLiteral("×"); },
                                                         .title = QStringLiteral("Speed"),
                                                         .prompt = QStringLiteral("Play ") + wholeOrSelection(page_) +
                                                                   QStringLiteral(" at, the pitch kept"),
                                                         .max = 2,
                                                         .min = 0.5,
                                                         .initial = 1.25}));
        const std::optional<double> factor = co_await asking;
        // Treats a factor closer to 1 than 0.01 as no change. The 1e-9 allows for floating-point
        // error, so 1.01 still counts as a change; the nearest stops, 0.95 and 1.05, are well
        // clear of the limit.
        if (!factor || std::abs(*factor - 1) < 0.01 - 1e-9) co_return;
        effect(QStringLiteral("Changing the speed…"), SoundEffects::speed(*factor));
    });
}

// The layout has to be named here, because a step without one renders in the sound's own layout,
// which would be stereo again. Once the new state has one channel, `redraw` hides the button.
void AudioEditTools::makeMono() {
    page_.step(QStringLiteral("Making it mono…"), SoundSteps::mono(), {.layout = QStringLiteral("mono"), .select = page_.selection()});
}

}  // namespace velto
