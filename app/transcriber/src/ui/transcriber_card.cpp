/*
 * Shows the transcriber settings in a folding card, and redraws by building the whole content anew
 * from its fields and the settings. The constructor draws once with the switches disabled, loads
 * the settings, asks the transcriber for its problem and model state, and draws again. The
 * switches and the language list write to the settings, whose changed signal leads back to
 * rebuild(), so no widget is updated by hand. install() and refresh() change the fields in owned
 * tasks and end in the same rebuild().
 */
#include "transcriber/src/ui/transcriber_card.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "transcriber/src/english_model.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/ui/transcriber_test_dialog.h"
#include "transcriber/src/whisper_transcriber.h"
#include "ui/src/controls/pop_button.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

// Each pair is the stored code and the name shown, in the order of the drop-down. "auto" is also
// the default in the settings, so a fresh installation finds its entry here.
const std::vector<std::pair<QString, QString>> languages = {
    {QStringLiteral("auto"), QStringLiteral("Let the transcriber tell")},
    {QStringLiteral("en"), QStringLiteral("English")},   {QStringLiteral("es"), QStringLiteral("Spanish")},
    {QStringLiteral("fr"), QStringLiteral("French")},    {QStringLiteral("de"), QStringLiteral("German")},
    {QStringLiteral("pt"), QStringLiteral("Portuguese")}, {QStringLiteral("it"), QStringLiteral("Italian")},
    {QStringLiteral("nl"), QStringLiteral("Dutch")},     {QStringLiteral("ru"), QStringLiteral("Russian")},
    {QStringLiteral("zh"), QStringLiteral("Chinese")},   {QStringLiteral("ja"), QStringLiteral("Japanese")},
    {QStringLiteral("ko"), QStringLiteral("Korean")},    {QStringLiteral("ar"), QStringLiteral("Arabic")},
    {QStringLiteral("hi"), QStringLiteral("Hindi")},
};

QLabel* small(const QString& text, const QColor& colour, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    theme.text.bodySmall.withColour(colour).applyTo(label);
    return label;
}

// Builds one setting: title and explanation on the left, taking all spare width, and the switch on
// the right. The row only reports a toggle through onToggle; the value it shows is fixed by `on`
// when it is built.
QWidget* switchRow(const QString& title, const QString& line, bool on, bool enabled, QWidget* parent,
                   std::function<void(bool)> onToggle) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, row);
    heading->setWordWrap(true);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(heading);
    texts->addWidget(heading);
    texts->addWidget(small(line, theme.mutedText(), row));
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(on, row);
    toggle->setAccessibleName(title);
    toggle->setEnabled(enabled);
    // The row is the context object, so the connection and the callback it holds end with the row.
    QObject::connect(toggle, &ToggleSwitch::toggled, row, std::move(onToggle));
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

// The folds, the settings and the transcriber are held by reference and must outlive the card; the
// key and the extra rows are its own.
TranscriberCard::TranscriberCard(VeltoFolds& folds, QString foldKey, std::vector<ExtraRow> extraRows,
                                 TranscriptionSettings& settings, WhisperTranscriber& transcriber, QWidget* parent)
    : QWidget(parent),
      folds_(folds),
      foldKey_(std::move(foldKey)),
      extraRows_(std::move(extraRows)),
      settings_(settings),
      transcriber_(transcriber) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Connected before the load starts, so the signal that ends the load reaches the card. At that
    // moment loaded_ is still false: the card redraws with the values read but starts no check
    // beside the one the task below is about to make.
    connect(&settings_, &TranscriptionSettings::changed, this, [this] {
        rebuild();
        // The language chosen may be one the model cannot read, or one it can again.
        if (loaded_) refresh();
    });
    rebuild();
    // The settings are loaded before the transcriber is asked, because its answer can depend on
    // the stored language. loaded_ is set last, so the redraw that enables the controls already
    // has the problem and the model state.
    startOwnedTask(this, QStringLiteral("transcriber card"), [this]() -> QCoro::Task<> {
        co_await guarded(this, settings_.load());
        auto asking = guarded(this, transcriber_.problem());
        problem_ = co_await asking;
        installed_ = transcriber_.isInstalled(TranscriptionModel::base);
        loaded_ = true;
        rebuild();
        // When the model is already being installed as the card loads, install() puts the card
        // into its busy state too, so it shows the progress and hears how it ends.
        if (transcriber_.isInstalling(TranscriptionModel::base)) install();
    });
}

// Asks the transcriber again and redraws once both answers are in. Until then the card keeps
// showing the earlier ones.
void TranscriberCard::refresh() {
    startOwnedTask(this, QStringLiteral("transcriber card"), [this]() -> QCoro::Task<> {
        installed_ = transcriber_.isInstalled(TranscriptionModel::base);
        auto asking = guarded(this, transcriber_.problem());
        problem_ = co_await asking;
        rebuild();
    });
}

// Storing the automatic download emits no signal, so the rebuild() here is what shows the start.
// An error left by an earlier attempt is cleared first, or it would stand beside the new progress
// line.
void TranscriberCard::install() {
    settings_.setAutoDownload();
    installing_ = true;
    received_ = 0;
    // The size is preset so that the total counts as known: 0 of 60000000 bytes gives a bar at 0.0
    // and the text "0 of 60 MB".
    total_ = 60000000;
    installError_.reset();
    rebuild();
    startOwnedTask(this, QStringLiteral("transcriber card"), [this]() -> QCoro::Task<> {
        try {
            // The model is copied in one write: the line stays at 0 of 60 MB until it is there.
            auto installing = guarded(this, transcriber_.installModel(TranscriptionModel::base));
            co_await installing;
        } catch (const std::exception& error) {
            installError_ = QStringLiteral("Could not download it: ") + QString::fromUtf8(error.what());
        }
        // Reached after success and after a caught failure alike. It must come before refresh(),
        // whose redraw would otherwise still show the busy button and the progress line.
        installing_ = false;
        refresh();
    });
}

void TranscriberCard::openTest() {
    // The dialog works with the card's own transcriber, and its builder captures this, so it may
    // only run while the card exists.
    startOwnedTask(this, QStringLiteral("transcriber test"), [this]() -> QCoro::Task<> {
        VeltoDialogParts parts{.dismissible = false, .builder = [this](QWidget* parent) {
                                   return new TranscriberTestDialog(transcriber_, parent);
                               }};
        auto opening = guarded(this, veltoDialog(this, std::move(parts)));
        co_await opening;
    });
}

// Puts a freshly built fold card in the place of the old one. Each new one gets the same folds_
// and foldKey_, so all of them stand for the same fold.
void TranscriberCard::rebuild() {
    const bool english = transcriber_.usesEnglishModel();
    const QString subtitle = english ? (installed_ ? englishModelName + QStringLiteral(", ready")
                                                   : englishModelName + QStringLiteral(", missing"))
                                     : (installed_ ? QStringLiteral("base model, ready")
                                                   : QStringLiteral("base model, getting ready"));
    auto* card = new VeltoFoldCard(folds_, foldKey_,
                                   {.icon = QStringLiteral("subtitles"), .title = QStringLiteral("Transcriber"),
                                    .subtitle = subtitle, .body = body(this)},
                                   std::nullopt, false, this);
    if (card_) {
        layout()->removeWidget(card_);
        // Deletion has to wait for the event loop: a switch in the old card may be what set off
        // this rebuild, through the setter and the changed signal, and it is then still in the
        // middle of emitting. On the first call card_ is null and nothing is removed.
        card_->deleteLater();
    }
    card_ = card;
    layout()->addWidget(card_);
}

// Builds the content top to bottom from the state at this moment. Nothing in it follows later
// changes of the fields, so code that changes one has to call rebuild() for it to show.
QWidget* TranscriberCard::body(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const bool english = transcriber_.usesEnglishModel();
    const bool busy = !loaded_ || installing_;
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.s);
    column->addWidget(small(
        english ? QStringLiteral("Voice notes and recorded calls are written down on this device by the transcriber from the "
                                 "recording, after it is made. It uses the on-device English model, which understands "
                                 "English only: nothing is downloaded, and nothing about your recordings leaves the device.")
                : QStringLiteral("Voice notes and recorded calls are written down on this device by the transcriber from the "
                                 "recording, after it is made. Its model (base, 60 MB) is built into the app: nothing is "
                                 "downloaded, and nothing about your recordings leaves the device."),
        s.onSurface, body));
    if (installing_) {
        // Without a known total the bar gets no value and the text leaves out the "of" part; the
        // check also keeps the division from running on zero. The clamp holds the bar at full if
        // more bytes arrive than expected.
        const bool known = total_ > 0;
        column->addWidget(new LinearProgress(known ? std::optional(std::clamp(double(received_) / total_, 0.0, 1.0))
                                                   : std::nullopt,
                                             body));
        // Whole-number division drops the started megabyte: 15999999 bytes show as 15.
        const QString got = QString::number(received_ / 1000000);
        column->addWidget(small(known ? QStringLiteral("Downloading… %1 of %2 MB").arg(got).arg(total_ / 1000000)
                                      : QStringLiteral("Downloading… %1 MB").arg(got),
                                s.onSurface, body));
    }
    if (loaded_ && installed_) {
        auto* ready = new QWidget(body);
        auto* row = new QHBoxLayout(ready);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new VeltoIcon(QStringLiteral("check_circle"), 20, FixedRoles::status.passed, ready));
        auto* text = new QLabel(english ? QStringLiteral("The ") + englishModelName + QStringLiteral(" is ready")
                                        : QStringLiteral("Built into the app, ready"),
                                ready);
        theme.text.bodyMedium.withColour(s.onSurface).applyTo(text);
        row->addWidget(text, 1);
        // The button belongs to the base model only; a missing English model is told by the
        // problem text further down. Before the first load the button is already there but
        // disabled, since busy covers that time too.
        column->addWidget(ready);
    } else if (!english) {
        auto* get = new PopButton(installing_ ? QStringLiteral("Getting the transcriber ready…")
                                              : QStringLiteral("Get the transcriber ready"),
                                  [this] { install(); },
                                  {.icon = QStringLiteral("check"), .expand = true, .busy = installing_}, body);
        get->setEnabled(!busy);
        column->addWidget(get);
    }
    auto* test = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Test the transcriber"), QStringLiteral("mic"), body);
    // Any problem blocks the test, including a language the English model cannot read, even though
    // that one is explained further down.
    test->setEnabled(loaded_ && installed_ && !problem_ && !busy);
    connect(test, &QPushButton::clicked, this, &TranscriberCard::openTest);
    column->addWidget(test);
    if (loaded_ && !installed_ && !english) column->addWidget(small(QStringLiteral("Get it ready first to test it."), s.onSurface, body));
    // This stays through later redraws until install() is started again.
    if (installError_) column->addWidget(small(*installError_, s.error, body));
    // The language the English model cannot read is told under the language drop-down.
    const bool languageProblem = problem_ == WhisperTranscriber::englishOnly;
    // With the base model missing, the problem is held back, as the button and the hint above
    // already say what to do. The English model has no button, so its problem shows whether or not
    // it is installed.
    if (loaded_ && problem_ && !languageProblem && (installed_ || english))
        column->addWidget(small(*problem_, s.error, body));

    const QString voicemails = QStringLiteral(
        "A voicemail someone leaves you is written down on this device as soon as it arrives, with \"Transcribing\" under it "
        "until the words are in. The person who left it gets the words too.");
    struct Switch {
        QString title;
        QString line;
        bool on;
        std::function<void(bool)> set;
    };
    // The callbacks capture the settings object through this reference and not the card, so they
    // need nothing of the card when they run.
    TranscriptionSettings& settings = settings_;
    const std::vector<Switch> switches = {
        {QStringLiteral("Transcribe voice notes"),
         QStringLiteral("After you stop recording, the transcriber works the words out from the recording, in place of the "
                        "phone's live speech recogniser (which could take the microphone from the recorder). You still check "
                        "them before sending."),
         settings.voiceNotes(), [&settings](bool on) { settings.setVoiceNotes(on); }},
        {QStringLiteral("Transcribe video notes"),
         QStringLiteral("A video you send in a chat gets its words written down by the transcriber and sent with it as its "
                        "text. You can check them before sending; once sent, they are added when the transcriber is done."),
         settings.videos(), [&settings](bool on) { settings.setVideos(on); }},
        {QStringLiteral("Transcribe call recordings"),
         QStringLiteral("A recorded call goes into the chat at once and the transcriber writes it down; the words are added "
                        "when it is done. When you told the other person, they get the words too, added to the recording."),
         settings.callRecordings(), [&settings](bool on) { settings.setCallRecordings(on); }},
        {QStringLiteral("Transcribe voicemails"), voicemails, settings.voicemails(),
         [&settings](bool on) { settings.setVoicemails(on); }},
    };
    // The switches stay disabled until the stored values are read, so nobody can toggle a default
    // that is about to be replaced.
    for (const Switch& row : switches) column->addWidget(switchRow(row.title, row.line, row.on, loaded_, body, row.set));

    auto* languageLabel = new QLabel(QStringLiteral("Language spoken"), body);
    theme.text.bodyMedium.withColour(s.onSurface).applyTo(languageLabel);
    column->addWidget(languageLabel);
    auto* language = new QComboBox(body);
    language->setAccessibleName(QStringLiteral("Language spoken"));
    // The code travels as item data, so the lookups below and the value stored do not depend on
    // the shown name.
    for (const auto& [code, shown] : languages) language->addItem(shown, code);
    // A stored code the list does not hold shows as itself until another is chosen.
    if (language->findData(settings.language()) < 0) language->addItem(settings.language(), settings.language());
    language->setCurrentIndex(language->findData(settings.language()));
    language->setEnabled(loaded_);
    // activated fires only on a choice by the user, so selecting the stored language during a
    // rebuild writes nothing back. Choosing Spanish stores "es"; the changed signal redraws the
    // card with the old problem, then refresh() asks again and the second redraw shows or drops
    // the warning below.
    connect(language, &QComboBox::activated, this, [this, language](int index) {
        settings_.setLanguage(language->itemData(index).toString());
    });
    column->addWidget(language);
    if (loaded_ && languageProblem) column->addWidget(small(*problem_, s.error, body));
    // Each function is called anew on every rebuild with the new body as parent, so it must make a
    // fresh widget each time and not hand back one it kept.
    for (const ExtraRow& extra : extraRows_) column->addWidget(extra(body));
    column->addWidget(small(QStringLiteral("On this computer the recordings are turned into WAV by an ffmpeg on PATH "
                                           "(https://ffmpeg.org); the phone builds bring their own."),
                            theme.mutedText(), body));
    return body;
}

}  // namespace velto
