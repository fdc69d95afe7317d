#include "chat_ui/src/lines/transcript_status_block.h"

#include "chat_ui/src/lines/content_layout.h"
#include "chat_ui/src/services/local_transcripts.h"
#include "chat_ui/src/transcripts/transcript_tools.h"

namespace velto {

namespace {

constexpr double markSize = 12;
constexpr double buttonHeight = 36;

// The block drawn in the middle of a box as high as the action buttons.
RowBlock centred(RowBlock block, double height) {
    const QSizeF size = block.size;
    const auto place = block.place;
    return RowBlock{QSizeF(size.width(), std::max(height, size.height())), 0, false,
                    [=](RowLayout& layout, const QRectF& box) {
                        place(layout, QRectF(box.left(), box.center().y() - size.height() / 2, size.width(), size.height()));
                    }};
}

RowBlock ringBlock(const QColor& ink, std::optional<double> share) {
    RowBlock block = spinnerBlock(markSize, ink);
    if (!share) return block;
    const auto place = block.place;
    block.place = [=](RowLayout& layout, const QRectF& box) {
        place(layout, box);
        layout.pieces.back().share = share;
    };
    return block;
}

RowBlock stopMarkBlock(const QColor& ink) {
    return RowBlock{QSizeF(14, 14), 0, false, [=](RowLayout& layout, const QRectF& box) {
                        layout.pieces.push_back(iconPiece(QRectF(box.topLeft(), QSizeF(14, 14)), QStringLiteral("stop_circle"), ink));
                    }};
}

}  // namespace

std::optional<RowBlock> transcriptStatusBlock(const ChatLine& line, const RowContext& context, const QColor& ink,
                                              double width) {
    LocalTranscripts* transcripts = context.localTranscripts;
    if (!transcripts) return std::nullopt;
    if (line.serverId < 0 && context.conversation) transcripts->consider(context.conversation->key(), line);

    std::vector<RowBlock> items;
    std::vector<TranscribeAction> actions;
    const QFont small = rowFont(context, context.theme->text.bodySmall);
    if (transcripts->writing(line) || transcripts->rewriting(line)) {
        const std::optional<double> share =
            transcripts->rewriting(line) ? std::optional(transcripts->percent(line) / 100.0) : std::nullopt;
        items.push_back(centred(ringBlock(ink, share), buttonHeight));
        items.push_back(centred(wordsBlock(QStringLiteral("Transcribing on this device\u2026"), small, ink, width - 20), buttonHeight));
        actions = transcribeActions(line, false, true);
    } else if (transcripts->stoppedHere(line)) {
        items.push_back(centred(stopMarkBlock(ink), buttonHeight));
        items.push_back(centred(wordsBlock(QStringLiteral("Transcribing stopped"), small, ink, width - 20), buttonHeight));
        actions = transcribeActions(line, true, false, false);
    } else {
        return std::nullopt;
    }
    const QFont label = rowFont(context, context.theme->text.labelMedium);
    for (TranscribeAction action : actions) {
        items.push_back(buttonBlock(transcribeActionLabel(action), {}, label, ink, std::nullopt,
                                    HitArea{{}, RowAction::transcript, line.id, QString::number(int(action))}));
    }
    return flowBlock(std::move(items), 6, width);
}

}  // namespace velto
