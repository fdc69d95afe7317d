/*
 * Builds the card once in the constructor and rebuilds only the part under the player whenever the
 * words or the fold change. setup_ holds the words and the caller's callbacks, and open_ holds the
 * fold; setWords, flip and transcribe change one of them and then call rebuildWords, which picks
 * between progress, an offer to transcribe and the text. The menu runs from menuRows through
 * openMenu to choose, which ends in the same methods and callbacks as the buttons. Steps that wait
 * for an answer are coroutines started with startOwnedTask on the card, and the caller's own work
 * runs only once the answer is in.
 */
#include "sound_recorder/src/ui/recording_card.h"

#include "media/src/media_saving.h"
#include "media/src/ui/inline_audio.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace velto {

namespace {

const QString writing = QStringLiteral("The transcriber is writing it down…");
// The button above the words and the menu row share this label, so the two read alike.
const QString copyLabel = QStringLiteral("Copy all the text");

// The system clipboard; it refuses when it does not hold the text afterwards.
void putOnSystemClipboard(const QString& text) {
    TextClipboard::put(text);
    // copyAll catches this and shows the message to the member after "Could not copy it: ".
    if (TextClipboard::read() != text) throw std::runtime_error("the clipboard did not take the text");
}

// The Maximum policy keeps the button at the width of its label and icon even where the layout has
// room to spare.
QPushButton* textButton(const QString& label, const QString& icon, const Theme& theme, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setIcon(VeltoIcons::pixmap(icon, 18, theme.scheme.primary));
    button->setCursor(Qt::PointingHandCursor);
    theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(button);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

// The recording's name on one line, cut with "…" to the width it is given; its accessible name
// and tooltip stay the whole name.
class NameBox : public QPushButton {
public:
    NameBox(const QString& name, QWidget* parent) : QPushButton(name, parent), name_(name) {
        setAccessibleName(name);
        setToolTip(name);
        // Preferred lets the layout squeeze the box below sizeHint, down to minimumSizeHint; the
        // name is cut somewhere between the two.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // As wide as the whole name, whatever part of it shows now.
    QSize sizeHint() const override {
        // QPushButton measures text(), which resizeEvent may already have cut. Swapping the cut
        // text's width for the full name's keeps the hint the same at any size: with a frame of
        // 30, a cut text of 80 and a name of 200, 110 + 200 - 80 gives 230. If the hint followed
        // the cut text, a narrowed box would never ask for its room back.
        const QSize shown = QPushButton::sizeHint();
        return {shown.width() + fontMetrics().horizontalAdvance(name_) - fontMetrics().horizontalAdvance(text()),
                shown.height()};
    }
    QSize minimumSizeHint() const override {
        // The same swap with "…" in place of the name: the frame of 30 and an ellipsis of 10 give
        // 40, whatever the name's length. Without it a long name would force the whole card to be
        // wide.
        const QSize shown = QPushButton::sizeHint();
        return {shown.width() - fontMetrics().horizontalAdvance(text()) + fontMetrics().horizontalAdvance(QStringLiteral("…")),
                shown.height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The contents rectangle comes from the style, so the border and padding set by the style
        // sheet are already taken off.
        const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
        // The cut starts from name_ and not from text(), so a wider box brings letters back.
        // setText makes the layout ask for the hints again; as they do not depend on the cut text,
        // the resizing settles.
        setText(fontMetrics().elidedText(name_, Qt::ElideRight, room));
    }

private:
    // The full name; text() holds only what fits at the moment.
    QString name_;
};

// A widget that runs `tap` when pressed.
class TapRow : public QWidget {
public:
    TapRow(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The release decides, so a press that is dragged off the row before letting go does
        // nothing.
        if (rect().contains(event->pos())) tap_();
    }

private:
    std::function<void()> tap_;
};

}  // namespace

RecordingCard::RecordingCard(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    // Filled in once here, so copyAll can call copy without a check. tell has no such default and
    // is called unchecked, so the caller has to set it.
    if (!setup_.copy) setup_.copy = &putOnSystemClipboard;
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* inside = new QWidget;
    QVBoxLayout* column = flushColumn(inside, theme.metrics.spacing.xs);

    auto* top = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(theme.metrics.spacing.xs);
    auto* nameBox = new NameBox(setup_.name, inside);
    nameBox->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; padding: %2px %3px;"
                                          " text-align: left; }")
                               .arg(s.outline.name())
                               .arg(theme.metrics.spacing.xs)
                               .arg(theme.metrics.spacing.s));
    theme.text.titleSmall.withWeight(700).withColour(s.onSurface).applyTo(nameBox);
    connect(nameBox, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("recording rename"), [this] { return rename(); }); });
    // AlignLeft gives the box the width of its own hint and not the column's, so the border closes
    // around a short name.
    names->addWidget(nameBox, 0, Qt::AlignLeft);
    auto* details = new QLabel(setup_.details, inside);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(details);
    names->addWidget(details);
    // The stretch of 1 hands the names all the spare width and keeps the two round buttons at the
    // right edge.
    top->addLayout(names, 1);
    // With no onEdit the button still shows, and pressing it does nothing.
    auto* edit = new VeltoIconCircle(QStringLiteral("edit"), s.primary, 40, [this] { if (setup_.onEdit) setup_.onEdit(); }, inside);
    edit->setToolTip(QStringLiteral("Edit"));
    edit->setAccessibleName(QStringLiteral("Edit"));
    top->addWidget(edit);
    auto* more = new VeltoIconCircle(QStringLiteral("more_vert"), s.onSurface, 40, [this] { openMenu(); }, inside);
    more->setToolTip(QStringLiteral("More"));
    more->setAccessibleName(QStringLiteral("More"));
    top->addWidget(more);
    column->addLayout(top);

    // The player sits outside wordsArea_, so new words or a fold leave it as it is.
    column->addWidget(new InlineAudio({.load = setup_.file, .label = {}, .speeds = true, .order = 0}, inside));

    wordsArea_ = new QWidget(inside);
    wordsLayout_ = flushColumn(wordsArea_, theme.metrics.spacing.xs);
    column->addWidget(wordsArea_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VeltoCard(inside, QMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.m, theme.metrics.spacing.xs), setup_.margin, this));
    // Comes last because it fills wordsLayout_, and it reads open_, which starts as folded.
    rebuildWords();
}

// Replaces the whole state of the words at once, text, progress and failure together. open_ is
// left alone, so words that arrive after transcribe() show unfolded.
void RecordingCard::setWords(RecordingWords words) {
    setup_.words = std::move(words);
    rebuildWords();
}

// The order of the tests sets what wins: busy hides an earlier text, and a text hides an earlier
// failure.
void RecordingCard::rebuildWords() {
    while (QLayoutItem* item = wordsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    const RecordingWords& words = setup_.words;
    // Below 1 there is no figure to show: percent 0 gives the sentence alone and a bar without a
    // value, while 42 adds " 42%" and sets the bar to 0.42.
    if (words.busy) {
        auto* line = new QLabel(words.percent >= 1 ? writing + QStringLiteral(" %1%").arg(words.percent) : writing, wordsArea_);
        theme.text.bodySmall.withColour(s.onSurface).applyTo(line);
        wordsLayout_->addWidget(line);
        auto* bar = new LinearProgress(words.percent >= 1 ? std::optional(words.percent / 100.0) : std::nullopt, wordsArea_);
        bar->setAccessibleName(QStringLiteral("Transcription progress"));
        wordsLayout_->addWidget(bar);
        return;
    }
    // No text and empty text differ: without a transcript the card offers to make one, while a
    // transcript that holds no words goes on to the sentence in brackets further down.
    if (!words.text) {
        if (words.failed) {
            auto* failed = new QLabel(QStringLiteral("The transcriber could not write this one down."), wordsArea_);
            failed->setWordWrap(true);
            theme.text.bodySmall.withColour(s.error).applyTo(failed);
            wordsLayout_->addWidget(failed);
        }
        auto* again = textButton(QStringLiteral("Transcribe"), QStringLiteral("subtitles"), theme, wordsArea_);
        connect(again, &QPushButton::clicked, this, &RecordingCard::transcribe);
        wordsLayout_->addWidget(again, 0, Qt::AlignLeft);
        return;
    }
    // The buttons below capture this copy, because setWords may replace setup_.words at any time
    // after.
    const QString text = *words.text;
    const bool hasWords = recordingWords::hasWords(words.text);
    if (hasWords) {
        auto* copy = textButton(copyLabel, QStringLiteral("copy_all"), theme, wordsArea_);
        connect(copy, &QPushButton::clicked, this, [this, text] { copyAll(text); });
        wordsLayout_->addWidget(copy, 0, Qt::AlignLeft);
    }
    // The row is there even when the transcript holds no words, since unfolding it is what brings
    // up Edit, where words can be typed in by hand.
    auto* fold = new TapRow([this] { flip(); }, wordsArea_);
    fold->setAccessibleName(open_ ? QStringLiteral("Fold the words") : QStringLiteral("Show all the words"));
    auto* foldRow = new QHBoxLayout(fold);
    foldRow->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    foldRow->addWidget(new VeltoIcon(QStringLiteral("subtitles"), 18, s.primary, fold), 0, Qt::AlignTop);
    auto* shown = new ElidedText(hasWords ? text : QStringLiteral("(nothing it could make out)"), open_ ? 100000 : 4, fold);
    theme.text.bodyMedium.withColour(s.onSurface).applyTo(shown);
    foldRow->addWidget(shown, 1);
    foldRow->addWidget(new VeltoIcon(open_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20,
                                     theme.mutedText(), fold),
                       0, Qt::AlignTop);
    wordsLayout_->addWidget(fold);
    if (!open_) return;
    wordsLayout_->addLayout(wordsActions(text, hasWords, theme));
}

// Edit, and Share when there are words, under the unfolded words.
QHBoxLayout* RecordingCard::wordsActions(const QString& text, bool hasWords, const Theme& theme) {
    // The layout is returned without a parent; addLayout in rebuildWords hands it to wordsLayout_.
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* editWordsButton = textButton(QStringLiteral("Edit"), QStringLiteral("edit"), theme, wordsArea_);
    // The text is captured by value, so editWords later compares the answer with what the member
    // saw when pressing.
    connect(editWordsButton, &QPushButton::clicked, this, [this, text] {
        startOwnedTask(this, QStringLiteral("recording words"), [this, text] { return editWords(text); });
    });
    actions->addWidget(editWordsButton);
    if (hasWords) {
        auto* share = textButton(QStringLiteral("Share"), QStringLiteral("share"), theme, wordsArea_);
        connect(share, &QPushButton::clicked, this, [this, text] {
            startOwnedTask(this, QStringLiteral("recording words"), [this, text] { return shareWords(text); });
        });
        actions->addWidget(share);
    }
    return actions;
}

void RecordingCard::flip() {
    open_ = !open_;
    rebuildWords();
}

// Works from setup_ alone and opens nothing. The values are the keys that choose() and the icon
// table in openMenu go by, so a new row needs an entry in all three; labels may change freely.
// While a transcript is being made again, the first row reads "Transcribe again" and is disabled.
std::vector<RecordingCard::MenuRow> RecordingCard::menuRows() const {
    const RecordingWords& words = setup_.words;
    std::vector<MenuRow> rows;
    rows.push_back({QStringLiteral("transcribe"), words.text ? QStringLiteral("Transcribe again") : QStringLiteral("Transcribe"),
                    !words.busy});
    if (recordingWords::hasWords(words.text)) rows.push_back({QStringLiteral("copy"), copyLabel});
    rows.push_back({QStringLiteral("edit"), QStringLiteral("Edit")});
    rows.push_back({QStringLiteral("rename"), QStringLiteral("Rename")});
    rows.push_back({QStringLiteral("save"), setup_.saveLabel});
    rows.push_back({QStringLiteral("share"), QStringLiteral("Share")});
    if (setup_.onDelete) rows.push_back({QStringLiteral("delete"), QStringLiteral("Delete")});
    return rows;
}

void RecordingCard::openMenu() {
    startOwnedTask(this, QStringLiteral("recording menu"), [this]() -> QCoro::Task<> {
        // Built on the first opening and shared by all cards. A value missing here gives an empty
        // icon name, as QHash::value answers a default.
        static const QHash<QString, QString> icons = {
            {QStringLiteral("transcribe"), QStringLiteral("subtitles")}, {QStringLiteral("copy"), QStringLiteral("copy_all")},
            {QStringLiteral("edit"), QStringLiteral("edit")},  {QStringLiteral("rename"), QStringLiteral("drive_file_rename_outline")},
            {QStringLiteral("save"), QStringLiteral("save")},   {QStringLiteral("share"), QStringLiteral("share")},
            {QStringLiteral("delete"), QStringLiteral("delete")},
        };
        const QColor colour = Theme::of(this).scheme.onSurface;
        std::vector<VeltoPopupEntry> entries;
        for (const MenuRow& row : menuRows())
            entries.push_back(veltoIconMenuItem(icons.value(row.value), colour, row.label, row.value,
                                                row.value == QStringLiteral("delete"), row.enabled));
        // A square of 48 at the card's top right corner, in screen coordinates, where the More
        // button is: on a card 360 wide it starts at x 312.
        const QRect here(mapToGlobal(QPoint(width() - 48, 0)), QSize(48, 48));
        auto asking = guarded(this, veltoMenu<QString>(this, here, std::move(entries), {.fromRight = true}));
        const std::optional<QString> chosen = co_await asking;
        // No answer means the menu was closed without a choice, and nothing runs.
        if (chosen) choose(*chosen);
    });
}

// Public, so a row can be run without the menu; a value it does not know does nothing.
void RecordingCard::choose(const QString& value) {
    const std::optional<QString>& text = setup_.words.text;
    if (value == QStringLiteral("transcribe")) {
        // Asked again although the row is disabled while busy: setWords may have changed the state
        // while the menu stood open, and a direct call never saw the row.
        if (!setup_.words.busy) transcribe();
    } else if (value == QStringLiteral("copy")) {
        copyAll(text.value_or(QString()));
    } else if (value == QStringLiteral("edit")) {
        if (setup_.onEdit) setup_.onEdit();
    } else if (value == QStringLiteral("rename")) {
        startOwnedTask(this, QStringLiteral("recording rename"), [this] { return rename(); });
    } else if (value == QStringLiteral("save")) {
        if (setup_.onSave) setup_.onSave();
    } else if (value == QStringLiteral("share")) {
        if (setup_.onShare) setup_.onShare();
    } else if (value == QStringLiteral("delete") && setup_.onDelete) {
        startOwnedTask(this, QStringLiteral("recording delete"), [this] { return deleteIt(); });
    }
}

void RecordingCard::transcribe() {
    // Set before the callback, because onTranscribe may call setWords at once and that rebuild
    // already reads open_.
    open_ = true;  // the words show in full when they arrive
    rebuildWords();
    if (setup_.onTranscribe) setup_.onTranscribe();
}

void RecordingCard::copyAll(const QString& text) {
    try {
        // A copy function reports failure only by throwing, and the exception has to derive from
        // std::exception to be told to the member; returning counts as copied.
        setup_.copy(text);
    } catch (const std::exception& error) {
        setup_.tell(QStringLiteral("Could not copy it: ") + QString::fromUtf8(error.what()));
        return;
    }
    setup_.tell(recordingWords::copiedSentence(text));
}

QCoro::Task<> RecordingCard::rename() {
    auto asking = guarded(this, askText(this, QStringLiteral("Rename"),
                                        {.initial = setup_.name, .okLabel = QStringLiteral("Rename"),
                                         .kind = VeltoTextKind::plain}));
    const std::optional<QString> answer = co_await asking;
    if (!answer) co_return;
    // renamed may answer none for what was typed, and then onRename is not called. The name on the
    // card is not touched here either way.
    const std::optional<QString> name = recordingWords::renamed(*answer, setup_.name);
    if (name && setup_.onRename) co_await guarded(this, setup_.onRename(*name));
}

// Calls onDelete without a check, so it may only be started when that is set; choose() sees to it.
QCoro::Task<> RecordingCard::deleteIt() {
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Delete ") + setup_.name + QStringLiteral("?"),
                                             {.words = setup_.deleteWords, .cancelLabel = QStringLiteral("Keep"),
                                              .confirmLabel = QStringLiteral("Delete"), .destructive = true}));
    if (co_await asking) co_await guarded(this, setup_.onDelete());
}

// Takes the text by value, as the coroutine goes on after the caller's string may be gone.
QCoro::Task<> RecordingCard::editWords(QString text) {
    auto asking = guarded(this, askText(this, QStringLiteral("Edit transcript"),
                                        {.initial = text, .selectTo = 0, .okLabel = QStringLiteral("Save"),
                                         .kind = VeltoTextKind::message, .multiline = true, .allowEmpty = true,
                                         .icon = QStringLiteral("edit")}));
    const std::optional<QString> answer = co_await asking;
    // The comparison uses the answer as typed, and trimming comes after it. An emptied field is an
    // answer too: it passes on an empty string, which is not the same as cancelling.
    if (!answer || *answer == text || !setup_.onWordsEdited) co_return;
    co_await guarded(this, setup_.onWordsEdited(answer->trimmed()));
    // Told only after the callback has finished; if it throws, this line is not reached. The card
    // goes on showing the old words until setWords brings the new ones.
    setup_.tell(QStringLiteral("Transcript saved."));
}

QCoro::Task<> RecordingCard::shareWords(QString text) {
    // The recording's name becomes the file name, so "Interview" is shared as "Interview.txt" in
    // UTF-8.
    auto sharing = guarded(this, shareOutside(text.toUtf8(), QStringLiteral("text/plain"), setup_.name + QStringLiteral(".txt")));
    const std::optional<QString> sentence = co_await sharing;
    if (sentence) setup_.tell(*sentence);
}

}  // namespace velto
