/*
 * Builds the blocks that show a line's transcript: its words, a status line and a row of links.
 * transcriptStatusBlock asks showsTranscriptProgress which source applies: progressLine reads the
 * shared progress, localLine the writer on this device. A part with nothing to show gives nullopt
 * and takes no room. Building the status also reports the line to TranscriptRows::shown, so laying
 * out a row can set work going. Apart from the plain words, these functions need
 * context.transcripts, which transcriptStatusBlock checks before it calls them.
 */
#include "chat_ui/src/lines/transcript_status_block.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_progress.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_services/src/transcripts/transcript_status_words.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_ui/src/lines/bubble_words.h"
#include "chat_ui/src/lines/content_layout.h"
#include "chat_ui/src/lines/transcript_rows.h"
#include "chat_ui/src/transcripts/transcript_tools.h"

namespace velto {

namespace {

constexpr double markSize = 12;
constexpr double iconSize = 14;
constexpr double buttonHeight = 36;

// The block drawn in the middle of a box as high as the action buttons.
RowBlock centred(RowBlock block, double height) {
    // Size and place are copied because the closure runs later, when the block passed in is gone.
    // A block 14 high in a box of 36 starts 11 down; one higher than the box keeps its own height.
    const QSizeF size = block.size;
    const auto place = block.place;
    return RowBlock{QSizeF(size.width(), std::max(height, size.height())), 0, false,
                    [=](RowLayout& layout, const QRectF& box) {
                        place(layout, QRectF(box.left(), box.center().y() - size.height() / 2, size.width(), size.height()));
                    }};
}

RowBlock ringBlock(const QColor& ink, std::optional<double> share) {
    RowBlock block = spinnerBlock(markSize, ink);
    // Without a share the plain spinner is used, as how much is done is not known.
    if (!share) return block;
    const auto place = block.place;
    block.place = [=](RowLayout& layout, const QRectF& box) {
        place(layout, box);
        // Relies on the spinner's place step adding its piece last; a piece added after it would
        // take the share instead.
        layout.pieces.back().share = share;
    };
    return block;
}

RowBlock iconBlock(const QString& name, const QColor& ink) {
    return RowBlock{QSizeF(iconSize, iconSize), 0, false, [=](RowLayout& layout, const QRectF& box) {
                        layout.pieces.push_back(iconPiece(QRectF(box.topLeft(), QSizeF(iconSize, iconSize)), name, ink));
                    }};
}

QString iconName(TranscriptStatusLine::Icon icon) {
    switch (icon) {
    case TranscriptStatusLine::Icon::closedCaption: return QStringLiteral("closed_caption");
    case TranscriptStatusLine::Icon::stopCircle: return QStringLiteral("stop_circle");
    case TranscriptStatusLine::Icon::batteryAlert: return QStringLiteral("battery_alert");
    case TranscriptStatusLine::Icon::none: break;
    }
    return {};
}

// A mark (a ring while busy, else the icon), the words, then the buttons, wrapping as needed.
RowBlock statusLineBlock(const ChatLine& line, const RowContext& context, const QColor& ink, double width,
                         std::optional<RowBlock> mark, const QString& words, const std::vector<TranscribeAction>& actions) {
    std::vector<RowBlock> items;
    const QFont small = rowFont(context, context.theme->text.bodySmall);
    if (mark) items.push_back(centred(*mark, buttonHeight));
    // The 20 kept free is an icon of 14 and the gap of 6, so words that fill their width still fit
    // beside the mark.
    items.push_back(centred(wordsBlock(words, small, ink, width - 20), buttonHeight));
    const QFont label = rowFont(context, context.theme->text.labelMedium);
    for (TranscribeAction action : actions) {
        // The button carries the action as its enum number in text, with the line's id; whatever
        // handles the press must read it back with the same enum.
        items.push_back(buttonBlock(transcribeActionLabel(action), {}, label, ink, std::nullopt,
                                    HitArea{{}, RowAction::transcript, line.id, QString::number(int(action))}));
    }
    return flowBlock(std::move(items), 6, width);
}

std::optional<RowBlock> progressLine(const ChatLine& line, const RowContext& context, const QColor& ink, double width) {
    const std::optional<TranscriptStatus> status = context.transcripts->progress().statusOf(line);
    if (!status) return std::nullopt;
    const std::optional<TranscriptStatusLine> words = transcriptStatusLine(*status);
    // A status can exist and still have no words to show, which leaves the line out just as having
    // no status does.
    if (!words) return std::nullopt;
    std::optional<RowBlock> mark;
    // Being busy wins over an icon. The ring fills to the progress when there is one, else it only
    // spins.
    if (words->busy) mark = ringBlock(ink, words->progress);
    else if (words->icon != TranscriptStatusLine::Icon::none) mark = iconBlock(iconName(words->icon), ink);
    // A captioning line has no actions.
    const std::vector<TranscribeAction> actions =
        status->captionedSeconds ? std::vector<TranscribeAction>{}
                                 : transcribeActions(line, status->stopped || !status->going, status->workingHere,
                                                     status->doneCount >= 1, context.conversation);
    return statusLineBlock(line, context, ink, width, mark, words->words, actions);
}

std::optional<RowBlock> localLine(const ChatLine& line, const RowContext& context, const QColor& ink, double width) {
    LocalTranscripts& transcripts = context.transcripts->local();
    // Rewriting has a percentage, so 40 fills the ring to 0.4; a first writing shows a ring
    // without a share. If both are true, the share is shown.
    if (transcripts.writing(line) || transcripts.rewriting(line)) {
        const std::optional<double> share =
            transcripts.rewriting(line) ? std::optional(transcripts.percent(line) / 100.0) : std::nullopt;
        return statusLineBlock(line, context, ink, width, ringBlock(ink, share),
                               QStringLiteral("Transcribing on this device\u2026"), transcribeActions(line, false, true));
    }
    // Reached only when nothing is being written, so a line started again shows its ring and not
    // the stopped words.
    if (transcripts.stoppedHere(line)) {
        return statusLineBlock(line, context, ink, width, iconBlock(QStringLiteral("stop_circle"), ink),
                               QStringLiteral("Transcribing stopped"),
                               transcribeActions(line, true, false, false, context.conversation));
    }
    return std::nullopt;
}

// The links under a finished transcript, in a wrapping row.
std::optional<RowBlock> toolsLine(const ChatLine& line, const RowContext& context, const QColor& ink, double width) {
    TranscriptRows& rows = *context.transcripts;
    const std::vector<TranscribeAction> links =
        transcriptTools(line, context.conversation, rows.local(), rows.progress(), rows.splits().captions());
    // No links means no block, so the caller adds no gap for an empty row.
    if (links.empty()) return std::nullopt;
    const QFont label = rowFont(context, context.theme->text.labelMedium);
    std::vector<RowBlock> items;
    for (TranscribeAction link : links) {
        items.push_back(buttonBlock(transcribeActionLabel(link), transcribeActionIcon(link), label, ink, std::nullopt,
                                    HitArea{{}, RowAction::transcript, line.id, QString::number(int(link))}));
    }
    return flowBlock(std::move(items), 4, width);
}

}  // namespace

// TranscriptRows::onScreen picks the lines to watch with this same test, so the lines whose
// progress is drawn are the ones watched while on screen.
bool showsTranscriptProgress(const ChatLine& line) { return line.serverId > 0 && SplitTranscripts::splits(line); }

std::optional<RowBlock> transcriptWordsBlock(const ChatLine& line, const RowContext& context, const QColor& ink,
                                             double width) {
    QString text = line.extras().transcript;
    if (context.transcripts && showsTranscriptProgress(line)) {
        // The running transcript replaces the stored one as soon as it has words; while it is
        // empty the stored text stays.
        if (const auto status = context.transcripts->progress().statusOf(line); status && !status->transcript.isEmpty())
            text = status->transcript;
    }
    if (text.isEmpty()) return std::nullopt;
    QFont font = rowFont(context, context.theme->text.bodySmall);
    font.setItalic(true);
    // The marks are found in the text finally chosen, since their ranges count its characters.
    return wordsBlock(text, font, ink, width, 0, bubble_words::markedRanges(text, context.terms));
}

std::optional<RowBlock> transcriptStatusBlock(const ChatLine& line, const RowContext& context, const QColor& ink,
                                              double width) {
    if (!context.transcripts) return std::nullopt;
    // Called at each layout, before the status is read; shown passes on only lines with a negative
    // server id. Without a conversation there is no key to give, so nothing is reported.
    if (context.conversation) context.transcripts->shown(context.conversation->key(), line);
    const std::optional<RowBlock> status =
        showsTranscriptProgress(line) ? progressLine(line, context, ink, width) : localLine(line, context, ink, width);
    // Built whatever the status is, so links can stand under a status line.
    const std::optional<RowBlock> tools = toolsLine(line, context, ink, width);
    // A part that stands alone is returned as it is; the gap of 4 appears only between two.
    if (!tools) return status;
    if (!status) return tools;
    RowColumn both;
    both.add(*status);
    both.gap(4);
    both.add(*tools);
    return both.asBlock();
}

}  // namespace velto
