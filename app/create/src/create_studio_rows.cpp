/*
 * Turns the project and its clips into plain rows of words, icon names and tool codes for the
 * studio to draw, keeping no state between calls. Each list is built afresh from what is passed
 * in, so it goes stale when the project changes and has to be asked for again. The order in which
 * rows are pushed is the order of the list, and the helpers at the top shorten names, form plurals
 * and name the kinds of clip.
 */
#include "create/src/create_studio_rows.h"

namespace velto {

namespace {

// The text cut to `limit` characters with "…" after it when longer.
QString cut(const QString& text, int limit) {
    // The mark comes on top of the limit: with a limit of 14, a text of 20 characters becomes its
    // first 14 and the mark, while a text of exactly 14 stays whole.
    return text.size() > limit ? text.left(limit) + QStringLiteral("…") : text;
}

// `one` brings its own leading space: 1 with " link" gives "1 link", 2 gives "2 links", and 0
// takes the s as well.
QString counted(qsizetype count, const QString& one) {
    return QString::number(count) + one + (count == 1 ? QString() : QStringLiteral("s"));
}

QString kindName(ClipKind kind) {
    switch (kind) {
    case ClipKind::photo: return QStringLiteral("Photo");
    case ClipKind::video: return QStringLiteral("Video");
    case ClipKind::text: return QStringLiteral("Text screen");
    }
    // Reached only by a value outside the cases above; a new kind needs its own case, or its tiles
    // are named without a word for the kind.
    return {};
}

}  // namespace

std::vector<CreateToolRow> createPostTools(const CreateProject& project) {
    // Changes the label alone: the row carries `CreateTool::sound` either way, so whoever handles
    // the tool need not know which word was shown.
    const bool sound = project.music || !project.voices.empty();
    return {
        {CreateTool::text, QStringLiteral("Text"), QStringLiteral("title")},
        {CreateTool::sticker, QStringLiteral("Sticker"), QStringLiteral("emoji_emotions")},
        {CreateTool::sound, sound ? QStringLiteral("Sound") : QStringLiteral("Music"), QStringLiteral("library_music")},
        {CreateTool::captions, QStringLiteral("Captions"), QStringLiteral("closed_caption")},
        {CreateTool::words, QStringLiteral("Words, links"), QStringLiteral("add_link")},
        {CreateTool::shape, QStringLiteral("Shape"), QStringLiteral("aspect_ratio")},
        {CreateTool::cover, QStringLiteral("Cover"), QStringLiteral("image")},
    };
}

// A photo gets Length, Split, Filter, Full edit, Cover, Copy, Delete; a video starts with Cut and
// "Sound, fit" and has no Full edit; a text screen starts with Words and Length and has neither
// Filter nor Full edit.
std::vector<CreateToolRow> createClipTools(ClipKind kind) {
    const bool video = kind == ClipKind::video;
    std::vector<CreateToolRow> rows;
    if (kind == ClipKind::text) rows.push_back({CreateTool::clipWords, QStringLiteral("Words"), QStringLiteral("edit")});
    if (video) rows.push_back({CreateTool::cut, QStringLiteral("Cut"), QStringLiteral("content_cut")});
    rows.push_back({CreateTool::settings, video ? QStringLiteral("Sound, fit") : QStringLiteral("Length"), QStringLiteral("tune")});
    rows.push_back({CreateTool::split, QStringLiteral("Split"), QStringLiteral("call_split")});
    if (kind != ClipKind::text) rows.push_back({CreateTool::filter, QStringLiteral("Filter"), QStringLiteral("auto_awesome")});
    if (kind == ClipKind::photo) rows.push_back({CreateTool::fullEdit, QStringLiteral("Full edit"), QStringLiteral("brush")});
    rows.push_back({CreateTool::clipCover, QStringLiteral("Cover"), QStringLiteral("image")});
    rows.push_back({CreateTool::copy, QStringLiteral("Copy"), QStringLiteral("content_copy")});
    rows.push_back({CreateTool::remove, QStringLiteral("Delete"), QStringLiteral("delete_outline")});
    return rows;
}

std::vector<CreateChip> createLayerChips(const CreateProject& project) {
    std::vector<CreateChip> chips;
    for (const CreateOverlay& overlay : project.overlays) {
        // An overlay without words still gets a chip, so the chips stay one to one with the
        // overlays and each can be found by its id.
        const QString text = overlay.text.isEmpty() ? QStringLiteral("…") : cut(overlay.text, 14);
        chips.push_back({CreateChipKind::overlay, text,
                         overlay.sticker ? QStringLiteral("emoji_emotions") : QStringLiteral("title"), overlay.id});
    }
    if (project.music) chips.push_back({CreateChipKind::song, cut(project.music->name, 16), QStringLiteral("music_note")});
    if (!project.voices.empty())
        chips.push_back({CreateChipKind::voices, counted(qsizetype(project.voices.size()), QStringLiteral(" voice-over")),
                         QStringLiteral("record_voice_over")});
    if (!project.captions.empty()) {
        QString text = QString::number(project.captions.size()) + QStringLiteral(" captions");
        if (!project.captionsOn) text += QStringLiteral(" (off)");
        chips.push_back({CreateChipKind::captions, text, QStringLiteral("closed_caption")});
    }
    if (!project.links.empty() || !project.title.isEmpty() || !project.text.isEmpty()) {
        const QString text = project.links.empty()
                                 ? QStringLiteral("Words")
                                 : QStringLiteral("Words · ") + counted(qsizetype(project.links.size()), QStringLiteral(" link"));
        chips.push_back({CreateChipKind::words, text, QStringLiteral("notes")});
    }
    return chips;
}

QString createTileWords(const CreateClip& clip) {
    if (clip.kind != ClipKind::text) return {};
    // Trimming only decides whether there are words; the tile gets them as typed, outer spaces
    // included.
    return clip.text.trimmed().isEmpty() ? QStringLiteral("Aa") : clip.text;
}

QString createTileName(const CreateClip& clip, int index, int count) {
    return QStringLiteral("%1 %2 of %3, %4 s")
        .arg(kindName(clip.kind))
        .arg(index + 1)
        .arg(count)
        .arg(clip.length(), 0, 'f', 1);
}

}  // namespace velto
