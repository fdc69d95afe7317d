/*
 * Writes an edit as a JSON draft, reads it back, and derives the filter chain and the answers on
 * what work the edit needs. Reading starts from a freshly opened edit and takes over each member
 * that has a usable form, so one bad value leaves the others intact. The song is settled before
 * its name, since a name is kept only with a song. Mirror, turns and crop go into the filter
 * chain, while trim, sound, words and song call for the render pass; changed covers both and the
 * spoken captions.
 */
#include "video_editor_minimal/src/video_edit.h"

#include "platform/src/json.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

using Mirror = VideoEdit::Mirror;

// The text form of a draft value: a string as it stands, anything else as JSON writes it.
QString textForm(const Json& value) {
    return value.is_string() ? json::toText(value) : QString::fromUtf8(json::dump(value));
}

bool exactly(const Json& draft, std::string_view key, bool value) {
    // A missing member, the number 1 or the text "true" matches neither value. The caller thereby
    // picks the default: comparing with true gives off, negating a comparison with false gives on.
    const Json* member = json::member(draft, key);
    return member && member->is_boolean() && member->get<bool>() == value;
}

Json captionJson(const VideoEdit::Caption& caption) {
    // The colour is stored as a positive whole number, opaque white as 4294967295, and captionFrom
    // narrows it back to 32 bits.
    return Json{{"text", caption.text.toStdString()}, {"color", qint64(caption.colour)}, {"boxed", caption.boxed},
                {"size", caption.size},          {"x", caption.x},                  {"y", caption.y}};
}

std::optional<VideoEdit::Caption> captionFrom(const Json& value) {
    const Json* text = json::member(value, "text");
    // Text is the one member a caption can't do without; the entry is dropped without it, while
    // the others fall back to defaults.
    if (!value.is_object() || !text || !text->is_string()) return std::nullopt;
    VideoEdit::Caption caption;
    caption.text = json::toText(*text);
    if (const auto colour = json::integer(value, "color")) caption.colour = QRgb(quint32(*colour));
    caption.boxed = exactly(value, "boxed", true);
    caption.size = json::numberOr(value, "size", 1);
    caption.x = std::clamp(json::numberOr(value, "x", 0.5), 0.0, 1.0);
    caption.y = std::clamp(json::numberOr(value, "y", 0.3), 0.0, 1.0);
    return caption;
}

std::optional<QRectF> cropFrom(const Json& draft) {
    const Json* crop = json::member(draft, "crop");
    // A crop counts only as a whole: four numbers in the order left, top, width, height, as
    // toDraft writes them.
    if (!crop || !crop->is_array() || crop->size() != 4) return std::nullopt;
    for (const Json& number : *crop)
        if (!number.is_number()) return std::nullopt;
    return QRectF((*crop)[0].get<double>(), (*crop)[1].get<double>(), (*crop)[2].get<double>(), (*crop)[3].get<double>());
}

}  // namespace

VideoEdit VideoEdit::opened(qint64 length) {
    VideoEdit edit;
    edit.length = length;
    edit.range = Range{0, double(length)};
    return edit;
}

Json VideoEdit::toDraft() const {
    // Without a range both ends would be written as 0, which fromDraft reads back as an empty trim
    // rather than as the whole video.
    const Range known = range.value_or(Range{});
    Json draft{{"start", known.start}, {"end", known.end},   {"mute", mute},
               {"mirror", mirrorName(mirror).toStdString()}, {"turns", turns}};
    // Crop, song and spoken captions are written only when set, so a missing key reads back as
    // none.
    if (crop) draft["crop"] = Json::array({crop->left(), crop->top(), crop->width(), crop->height()});
    if (song) draft["song"] = song->toStdString();
    draft["songName"] = songName.toStdString();
    draft["keepSound"] = keepSound;
    draft["songVolume"] = songVolume;
    Json words = Json::array();
    for (const Caption& caption : captions) words.push_back(captionJson(caption));
    draft["captions"] = std::move(words);
    if (spoken) {
        Json cues = Json::array();
        for (const TimedWords& cue : *spoken) cues.push_back(cue.toJson());
        draft["spoken"] = std::move(cues);
    }
    return draft;
}

VideoEdit VideoEdit::fromDraft(const Json& draft, qint64 length) {
    VideoEdit edit = opened(length);
    const double start = std::clamp(json::numberOr(draft, "start", 0), 0.0, double(length));
    // The start is the lower bound, so the end can't come before it: over 10000 ms, a start of
    // 12000 and an end of 3000 both become 10000. The length must not be negative, as clamp needs
    // its bounds in order.
    const double end = std::clamp(json::numberOr(draft, "end", double(length)), start, double(length));
    edit.range = Range{start, end};
    edit.mute = exactly(draft, "mute", true);
    if (const Json* mirror = json::member(draft, "mirror")) {
        const QString name = textForm(*mirror);
        // An unknown name matches nothing and leaves the mirror at none.
        for (Mirror each : {Mirror::none, Mirror::selfie, Mirror::vertical})
            if (mirrorName(each) == name) edit.mirror = each;
    }
    // Keeping the low two bits wraps any count into 0 to 3: 5 becomes 1 and -1 becomes 3.
    if (const auto turns = json::integer(draft, "turns")) edit.turns = int(*turns & 3);
    edit.crop = cropFrom(draft);
    if (const Json* song = json::member(draft, "song"); song && song->is_string()) {
        const QString path = json::toText(*song);
        if (QFileInfo(path).isFile()) edit.song = path;
    }
    if (const Json* name = json::member(draft, "songName"); edit.song && name) edit.songName = textForm(*name);
    edit.keepSound = !exactly(draft, "keepSound", false);
    edit.songVolume = std::clamp(json::numberOr(draft, "songVolume", 1), 0.0, 1.0);
    if (const Json* words = json::member(draft, "captions"); words && words->is_array())
        for (const Json& entry : *words)
            if (auto caption = captionFrom(entry)) edit.captions.push_back(*caption);
    if (const Json* cues = json::member(draft, "spoken"); cues && cues->is_array()) {
        std::vector<TimedWords> read;
        for (const Json& entry : *cues)
            if (auto cue = TimedWords::fromJson(entry)) read.push_back(*cue);
        // A draft only ever holds cues that were written down; an empty list is no captions.
        if (!read.empty()) edit.spoken = std::move(read);
    }
    return edit;
}

QString VideoEdit::shapeChain() const { return velto::shapeChain(mirror, turns, crop); }

qint64 VideoEdit::startMs() const { return range ? std::llround(range->start) : 0; }
qint64 VideoEdit::endMs() const { return range ? std::llround(range->end) : length; }

bool VideoEdit::needsRender() const {
    if (!range) return false;
    // The song's volume and keepSound are not asked about, since they matter only with a song,
    // which already needs the pass.
    return mute || range->start > 0 || range->end < double(length) || song || !captions.empty();
}

// Any crop makes the chain non-empty, so even one that covers the full picture counts as a change.
bool VideoEdit::changed() const { return needsRender() || !shapeChain().isEmpty() || spoken.has_value(); }

QString mirrorName(VideoEdit::Mirror mirror) {
    switch (mirror) {
    // These names are the stored form that fromDraft compares with; renaming one would make
    // existing drafts lose their mirror.
    case Mirror::selfie: return QStringLiteral("selfie");
    case Mirror::vertical: return QStringLiteral("vertical");
    case Mirror::none: break;
    }
    return QStringLiteral("none");
}

QString filterNumber(double value) { return QString::number(value, 'f', 4); }

// The order is fixed: mirror, then turn, then crop, because the crop's fractions refer to the
// picture the first two leave. Swapping mirror and a quarter turn would also give a different
// picture.
QString shapeChain(VideoEdit::Mirror mirror, int turns, const std::optional<QRectF>& crop) {
    QStringList filters;
    if (mirror == Mirror::selfie) filters << QStringLiteral("hflip");
    if (mirror == Mirror::vertical) filters << QStringLiteral("vflip");
    switch (turns & 3) {
    case 1: filters << QStringLiteral("transpose=1"); break;
    case 2: filters << QStringLiteral("hflip,vflip"); break;
    // Three clockwise quarter turns equal one counterclockwise, which is transpose=2; a half turn
    // is both flips.
    case 3: filters << QStringLiteral("transpose=2"); break;
    default: break;
    }
    // Here iw and ih are the sizes after the filters before it. Halving, truncating and doubling
    // keeps width and height even, as common video pixel formats require: 1080 * 0.3333 = 359.964
    // becomes 358. The offsets are only cut to whole pixels.
    if (crop)
        filters << QStringLiteral("crop=trunc(iw*%1/2)*2:trunc(ih*%2/2)*2:trunc(iw*%3):trunc(ih*%4)")
                       .arg(filterNumber(crop->width()), filterNumber(crop->height()), filterNumber(crop->left()),
                            filterNumber(crop->top()));
    return filters.join(QLatin1Char(','));
}

}  // namespace velto
