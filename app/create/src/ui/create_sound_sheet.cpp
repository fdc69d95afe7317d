/*
 * Shows and edits a project's music and voice-overs in a sheet that works directly on the caller's
 * project. Every edit goes through change, which alters the project, brings the rows up to date
 * and then tells the caller. Rows are made anew only when the set of controls has to differ;
 * otherwise present writes the current values into those that exist. Songs and recordings come in
 * through tasks that copy the file into the draft's folder, measure the copy and only then edit
 * the project, with the sheet marked busy meanwhile.
 */
#include "create/src/ui/create_sound_sheet.h"

#include "create/src/create_helpers.h"
#include "create/src/create_media_seconds.h"
#include "create/src/ui/create_clip_sheets.h"
#include "create/src/ui/create_sheet_parts.h"
#include "media/src/ui/open_file_dialog.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int busyDot = 18;
constexpr double busyStroke = 2;
constexpr int fadeChipGap = 8;
// Volumes are factors, with 1 as 100%. A song goes up to 150% in steps of 5% (1.5 / 30), a voice
// up to 200% in steps of 10% (2 / 20).
constexpr double songVolumeTop = 1.5, voiceVolumeTop = 2;
constexpr int songVolumeSteps = 30, voiceVolumeSteps = 20;
// A song must be longer than this for a choice of where it starts.
constexpr double shortestChoice = 1;

// Rounds instead of cutting off: 1.15 * 100 comes out just below 115 in a double, and a plain cast
// to int would show 114%.
QString percent(double volume) { return QString::number(std::lround(volume * 100)) + QLatin1Char('%'); }

class SoundSheet : public QWidget {
public:
    SoundSheet(CreateProject& project, QString folder, std::function<void()> onChanged, double at, CreateDrafts& drafts,
               QWidget* parent)
        : QWidget(parent), project_(project), folder_(std::move(folder)), onChanged_(std::move(onChanged)), at_(at),
          drafts_(drafts) {
        const Theme& theme = Theme::of(parent);
        busyDot_ = new BusySpinner(busyDot, busyStroke, theme.scheme.primary, this);
        busyDot_->setAccessibleName(QStringLiteral("Busy"));
        content_ = new QWidget(this);
        column_ = new QVBoxLayout(content_);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(theme.metrics.spacing.s);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createSheetBody(this, new CreateSheetTop(QStringLiteral("Sound"), busyDot_, this),
                                          {content_, createFootnote(QStringLiteral("Here the post is made as pictures: music and "
                                                                                   "voice-overs go only into a video made on a phone."),
                                                                    this)}));
        // Comes last, because it fills column_ and ends in present, which uses busyDot_.
        rebuild();
    }

private:
    // What the sheet's rows are made for; any other change only moves values.
    struct Shape {
        bool song = false;
        bool songStart = false;
        // The ids in list order, so adding, deleting or reordering voices changes the shape, while
        // a new start or volume does not.
        std::vector<QString> voices{};
        bool voiceStarts = false;
        // Compares member by member, so a field added to Shape takes part without further work.
        bool operator==(const Shape&) const = default;
    };
    // Reads the shape from the project. The comparison with shortestChoice is strict: a song of
    // exactly 1 second gets no start slider, one of 30 seconds does. A project with a total of 0
    // gets no start sliders for its voices, as their range would be empty.
    Shape shapeNow() const {
        Shape shape{.song = project_.music.has_value(),
                    .songStart = project_.music && project_.music->length > shortestChoice,
                    .voices = {},
                    .voiceStarts = project_.total() > 0};
        for (const CreateVoice& voice : project_.voices) shape.voices.push_back(voice.id);
        return shape;
    }

    // The one way the sheet's controls and tasks edit the project. A volume drag leaves the shape
    // alone, so the slider being dragged stays in place and only gets its value again; rebuilding
    // there would delete it in the middle of the drag. Removing the song changes the shape and
    // rebuilds. The caller is told last, when both the project and the sheet hold the new state.
    void change(const std::function<void()>& edit) {
        edit();
        if (shapeNow() == shape_) present();
        else rebuild();
        if (onChanged_) onChanged_();
    }

    // Empties the column and makes its rows from the project as it stands. The pointers to old
    // rows are cleared along the way, since present takes a null pointer to mean that the control
    // is not there.
    void rebuild() {
        while (QLayoutItem* item = column_->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // A rebuild often starts in the click of a button inside these rows, such as "No
                // music" or a voice's delete. Deleting the row at once would destroy the button
                // while its signal is still running, so it is hidden now and deleted from the
                // event loop.
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        // Stored before the rows are made, because addSong and addVoice read shape_ to decide on
        // their start sliders.
        shape_ = shapeNow();
        songStart_ = songVolume_ = nullptr;
        fades_.clear();
        voiceRows_.clear();
        choose_ = record_ = nullptr;
        column_->addWidget(createRowLabel(QStringLiteral("Music"), content_));
        if (project_.music) addSong();
        else {
            choose_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Choose a song"), QStringLiteral("library_music"),
                                      content_);
            connect(choose_, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("create"), [this] { return pickSong(); }); });
            column_->addWidget(choose_, 0, Qt::AlignLeft);
        }
        auto* divider = new QFrame(content_);
        divider->setFrameShape(QFrame::HLine);
        column_->addWidget(divider);
        auto* voiceHead = new QWidget(content_);
        auto* headRow = new QHBoxLayout(voiceHead);
        headRow->setContentsMargins(0, 0, 0, 0);
        headRow->addWidget(createRowLabel(QStringLiteral("Voice-over"), voiceHead), 1);
        // The record button is there only when a recorder has been hooked in; otherwise record_
        // stays null and the voice rows are still shown.
        if (CreateSound::hooks.recordAudio) {
            record_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Record at ") + createTime(at_), QStringLiteral("mic"),
                                      voiceHead);
            connect(record_, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("create"), [this] { return record(); }); });
            headRow->addWidget(record_);
        }
        column_->addWidget(voiceHead);
        // A copy: a row's delete changes the list while the rows are being made.
        const std::vector<CreateVoice> voices = project_.voices;
        for (const CreateVoice& voice : voices) addVoice(voice.id);
        // Fills in what the rows were made without, such as the song's length and each voice's
        // line, and gives new buttons their enabled state.
        present();
    }

    // Needs a song in the project. Its handlers read project_.music without asking again, as these
    // rows are made only for a song and are replaced once it is removed.
    void addSong() {
        const Theme& theme = Theme::of(this);
        auto* row = new QWidget(content_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new VeltoIcon(QStringLiteral("music_note"), createIconSize, theme.scheme.onSurface, row));
        auto* words = new QVBoxLayout;
        songName_ = new ElidedText(project_.music->name, 1, row);
        words->addWidget(songName_);
        songLength_ = new QLabel(row);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(songLength_);
        words->addWidget(songLength_);
        line->addLayout(words, 1);
        QToolButton* another = createIconButton(QStringLiteral("swap_horiz"), QStringLiteral("Another song"), theme.scheme.onSurface, row);
        connect(another, &QToolButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("create"), [this] { return pickSong(); }); });
        line->addWidget(another);
        QToolButton* none = createIconButton(QStringLiteral("close"), QStringLiteral("No music"), theme.scheme.onSurface, row);
        connect(none, &QToolButton::clicked, this, [this] { change([this] { project_.music.reset(); }); });
        line->addWidget(none);
        column_->addWidget(row);

        if (shape_.songStart) {
            // The range ends one second before the song does, so at least that much is left to
            // play: a song of 30 seconds can start anywhere from 0 to 29.
            songStart_ = new CreateSlider({.label = QStringLiteral("Starts at"),
                                           .value = project_.music->from,
                                           .minimum = 0,
                                           .maximum = project_.music->length - shortestChoice,
                                           .onChanged = [this](double v) { change([&] { project_.music->from = v; }); }},
                                          content_);
            column_->addWidget(songStart_);
        }
        songVolume_ = new CreateSlider({.label = QStringLiteral("Volume"),
                                        .value = project_.music->volume,
                                        .minimum = 0,
                                        .maximum = songVolumeTop,
                                        .onChanged = [this](double v) { change([&] { project_.music->volume = v; }); },
                                        .steps = songVolumeSteps},
                                       content_);
        column_->addWidget(songVolume_);
        auto* chips = new QWidget(content_);
        auto* flow = new FlowLayout(chips, fadeChipGap, fadeChipGap);
        // Pairs each label with a pointer to the bool it switches, so one loop makes the chips and
        // one handler serves them. Another switch needs only a bool in CreateMusic and a line
        // here.
        const std::vector<std::pair<QString, bool CreateMusic::*>> flags = {
            {QStringLiteral("Fade in"), &CreateMusic::fadeIn},
            {QStringLiteral("Fade out"), &CreateMusic::fadeOut},
            {QStringLiteral("Repeat"), &CreateMusic::repeat},
        };
        for (const auto& [label, flag] : flags) {
            auto* chip = new Chip(label, true, chips);
            connect(chip, &Chip::selectedChanged, this, [this, flag](bool on) { change([&] { (*project_.music).*flag = on; }); });
            flow->addWidget(chip);
            // Kept so that present can set each chip from the same member that the chip edits;
            // "Repeat" is in this list as well.
            fades_.emplace_back(chip, flag);
        }
        column_->addWidget(chips);
        column_->addWidget(createFootnote(QStringLiteral("Lower a clip's own sound in its Clip settings."), content_));
    }

    // Finds a voice by id each time it is needed. Adding or deleting a voice can move the others
    // in memory, so the pointer is good only until the list next changes and must not be kept in a
    // row or a handler.
    CreateVoice* voiceOf(const QString& id) {
        const auto found = std::find_if(project_.voices.begin(), project_.voices.end(), [&](const CreateVoice& v) { return v.id == id; });
        return found == project_.voices.end() ? nullptr : &*found;
    }

    // The id must belong to a voice in the project, since the sliders below read their first
    // values through the pointer unchecked; rebuild passes ids it has just read from there.
    void addVoice(const QString& id) {
        const Theme& theme = Theme::of(this);
        auto* card = new QFrame(content_);
        card->setFrameShape(QFrame::StyledPanel);
        auto* inside = new QVBoxLayout(card);
        auto* head = new QHBoxLayout;
        head->addWidget(new VeltoIcon(QStringLiteral("record_voice_over"), createIconSize, theme.scheme.onSurface, card));
        VoiceRow row{.id = id, .line = new QLabel(card)};
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(row.line);
        head->addWidget(row.line, 1);
        QToolButton* remove = createIconButton(QStringLiteral("delete"), QStringLiteral("Delete"), theme.scheme.onSurface, card);
        // The handler holds its own copy of the id, not a position in the list, so it still
        // deletes the right voice after others have gone. The shorter list changes the shape, and
        // the rebuild then drops this card.
        connect(remove, &QToolButton::clicked, this, [this, id] {
            change([&] {
                std::erase_if(project_.voices, [&](const CreateVoice& v) { return v.id == id; });
            });
        });
        head->addWidget(remove);
        inside->addLayout(head);
        const CreateVoice* voice = voiceOf(id);
        if (shape_.voiceStarts) {
            row.start = new CreateSlider({.label = QStringLiteral("Starts at"),
                                          .value = voice->start,
                                          .minimum = 0,
                                          .maximum = project_.total(),
                                          .onChanged = [this, id](double v) {
                                              // Looks the voice up again at each move; when it is
                                              // no longer in the project, nothing is edited.
                                              change([&] {
                                                  if (CreateVoice* edited = voiceOf(id)) edited->start = v;
                                              });
                                          }},
                                         card);
            inside->addWidget(row.start);
        }
        row.volume = new CreateSlider({.label = QStringLiteral("Volume"),
                                       .value = voice->volume,
                                       .minimum = 0,
                                       .maximum = voiceVolumeTop,
                                       .onChanged = [this, id](double v) {
                                           change([&] {
                                               if (CreateVoice* edited = voiceOf(id)) edited->volume = v;
                                           });
                                       },
                                       .steps = voiceVolumeSteps},
                                      card);
        inside->addWidget(row.volume);
        column_->addWidget(card);
        voiceRows_.push_back(row);
    }

    // The values of the rows as the project holds them now.
    void present() {
        // Writes to the sliders through their own present, which does not call onChanged. That is
        // what keeps change, which calls this method, from being started again by its own update.
        if (project_.music) {
            const CreateMusic& song = *project_.music;
            songName_->setText(song.name);
            // A length of 0 or less is not shown as a time: the label is emptied and hidden.
            songLength_->setText(song.length > 0 ? createTime(song.length) : QString());
            songLength_->setVisible(song.length > 0);
            if (songStart_) songStart_->present(song.from, createTime(song.from));
            songVolume_->present(song.volume, percent(song.volume));
            for (const auto& [chip, flag] : fades_) chip->setSelected(song.*flag);
        }
        for (const VoiceRow& row : voiceRows_) {
            const CreateVoice* voice = voiceOf(row.id);
            // A row whose voice is gone from the project is passed over and keeps its last words
            // until the rows are rebuilt.
            if (!voice) continue;
            row.line->setText(QStringLiteral("From ") + createTime(voice->start) + QStringLiteral(" · ") +
                              QString::number(voice->length, 'f', 1) + QStringLiteral(" s"));
            if (row.start) row.start->present(voice->start, createTime(voice->start, true));
            row.volume->present(voice->volume, percent(voice->volume));
        }
        // The busy state is applied here and not only in setBusy, because a file that arrives can
        // cause a rebuild while busy_ is still true. The new buttons then start disabled and are
        // enabled when the work ends.
        busyDot_->setVisible(busy_);
        if (choose_) choose_->setEnabled(!busy_);
        if (record_) record_->setEnabled(!busy_);
    }

    void setBusy(bool busy) {
        busy_ = busy;
        present();
    }

    // Lets the member choose a song and puts it in place of the current one. A cancelled dialog
    // changes nothing. The project is edited only after both the copying and the measuring are
    // done, so a failure in either leaves the earlier song as it was.
    QCoro::Task<> pickSong() {
        auto choosing = guarded(this, OpenFileDialog::chooseOne(CreateSound::songTypes(), QStringLiteral("Choose")));
        const std::optional<QString> path = co_await choosing;
        if (!path || path->isEmpty()) co_return;
        const QString name = QFileInfo(*path).fileName();
        auto adding = guarded(this, busyWith([this, path = *path, name]() -> QCoro::Task<> {
            auto copying = guarded(this, drafts_.bringIn(folder_, path, name));
            const QString stored = co_await copying;
            auto measuring = guarded(this, createMediaSeconds(createPath(folder_, stored), false));
            const double length = co_await measuring;
            // A whole new CreateMusic, so the start, the volume and the switches of the earlier
            // song are not carried over. The shown name is that of the chosen file, while the
            // stored name is what the project refers to.
            change([&] { project_.music = CreateMusic{.file = stored, .name = name, .length = length}; });
        }));
        co_await adding;
    }

    // Follows the same road as pickSong, with the recorder in place of the file dialog, and adds a
    // voice where pickSong replaces the song.
    QCoro::Task<> record() {
        if (!CreateSound::hooks.recordAudio) co_return;
        auto recording = guarded(this, CreateSound::hooks.recordAudio(this));
        const std::optional<QString> path = co_await recording;
        if (!path || path->isEmpty()) co_return;
        auto adding = guarded(this, busyWith([this, path = *path]() -> QCoro::Task<> {
            auto copying = guarded(this, drafts_.bringIn(folder_, path));
            const QString stored = co_await copying;
            auto measuring = guarded(this, createMediaSeconds(createPath(folder_, stored), false));
            const double length = co_await measuring;
            // The voice starts at the time the sheet was opened with, kept inside the post: 12
            // with a total of 10 becomes 10, and an empty project gives 0. The upper bound is held
            // at 0 or more because clamp needs its bounds in order. As at_ does not move, two
            // recordings made in one sheet begin at the same time.
            change([&] {
                project_.voices.push_back(CreateVoice{.id = project_.nextId(),
                                                      .file = stored,
                                                      .length = length,
                                                      .start = std::clamp(at_, 0.0, std::max(0.0, project_.total()))});
            });
        }));
        co_await adding;
    }

    // One file coming in at a time: busy while it runs, and its failure in the banner.
    QCoro::Task<> busyWith(std::function<QCoro::Task<>()> work) {
        // The lambdas passed in are coroutines, which read their captures from the lambda object.
        // Taking work by value keeps that object in this coroutine's frame until the await below
        // is over.
        setBusy(true);
        auto running = attempt(work);
        const Attempt<> ran = co_await running;
        // Runs before the result is looked at, so the buttons come back after a failure as well.
        setBusy(false);
        if (!ran) NotificationBar::show(this, QStringLiteral("Could not add it: ") + errorText(ran.failure()));
    }

    // The controls of one voice's card, tied to the voice by id. The card owns the widgets; start
    // stays null when the voices have no start slider.
    struct VoiceRow {
        QString id;
        QLabel* line = nullptr;
        CreateSlider* start = nullptr;
        CreateSlider* volume = nullptr;
    };

    // The caller's own project, so edits take effect at once and closing the sheet does not undo
    // them.
    CreateProject& project_;
    QString folder_;
    std::function<void()> onChanged_;
    double at_;
    CreateDrafts& drafts_;
    bool busy_ = false;
    // The shape the present rows were made for, set only by rebuild; change compares the project
    // with it.
    Shape shape_;
    BusySpinner* busyDot_;
    QWidget* content_;
    QVBoxLayout* column_;
    QPushButton* choose_ = nullptr;
    QPushButton* record_ = nullptr;
    ElidedText* songName_ = nullptr;
    QLabel* songLength_ = nullptr;
    CreateSlider* songStart_ = nullptr;
    CreateSlider* songVolume_ = nullptr;
    std::vector<std::pair<Chip*, bool CreateMusic::*>> fades_;
    std::vector<VoiceRow> voiceRows_;
};

}  // namespace

// Describes audio files in three ways: by MIME type, by Apple's type identifier and by file
// extension. The first two take in audio in general, the extensions only the formats listed.
FileTypeGroup CreateSound::songTypes() {
    return {QStringLiteral("Songs"),
            {QStringLiteral("audio/*")},
            {QStringLiteral("public.audio")},
            {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"), QStringLiteral("ogg"),
             QStringLiteral("flac"), QStringLiteral("opus")}};
}

// Finishes when the sheet has closed. The project and the drafts are held by reference all that
// time, so the caller must keep both alive until the task is done; the folder and the callback are
// copied into the sheet. There is no result to return, as onChanged has reported each edit when it
// was made.
QCoro::Task<> editCreateSound(const QWidget* context, CreateProject& project, QString folder, std::function<void()> onChanged,
                              double at, CreateDrafts& drafts) {
    auto showing = veltoSheet(
        context,
        [&project, folder, onChanged, at, &drafts](QWidget* parent) -> QWidget* {
            return new SoundSheet(project, folder, onChanged, at, drafts, parent);
        },
        {.scrollable = true});
    co_await showing;
}

}  // namespace velto
