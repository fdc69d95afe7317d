#pragma once
// The colours the studio offers for text screens and words, and the looks of its filter
// table. Filters are stored with a clip and carried with their FFmpeg description; posts made
// here are pictures, so nothing applies them.
#include <QString>
#include <array>
#include <optional>

namespace velto {

struct CreatePaletteColour {
    QString name;
    quint32 argb;
};

// The twelve colours, in the order the rows show them.
const std::array<CreatePaletteColour, 12>& createPalette();

struct MediaFilter {
    QString id;  // as stored in a clip's `filter`
    QString label;
    QString ffmpeg;  // empty for the original look
};

// The 27 looks, in the order the filter sheet shows them.
const std::array<MediaFilter, 27>& mediaFilters();
// The look stored under `id`, or none.
std::optional<MediaFilter> mediaFilter(const QString& id);

}  // namespace velto
