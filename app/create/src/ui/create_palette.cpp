/*
 * Two fixed tables and a lookup by id, for the studio's text colours and picture looks. Both
 * tables are function-local statics, built on the first call and handed out by const reference, so
 * callers share one copy that lasts while the program runs. mediaFilter walks the second table and
 * returns a copy of the entry it finds. The filter descriptions are plain strings here; nothing
 * parses or runs them.
 */
#include "create/src/ui/create_palette.h"

namespace velto {

const std::array<CreatePaletteColour, 12>& createPalette() {
    // Values are 0xAARRGGBB and start with FF, so they are fully opaque: 0xFF7B1FA2 is red 123,
    // green 31, blue 162. The size is part of the type, so a new colour also means changing the 12
    // here and in the header. Too many entries fail to compile, but too few leave nameless ones at
    // the end.
    static const std::array<CreatePaletteColour, 12> palette = {{
        {QStringLiteral("White"), 0xFFFFFFFF},
        {QStringLiteral("Black"), 0xFF111111},
        {QStringLiteral("Plum"), 0xFF7B1FA2},
        {QStringLiteral("Magenta"), 0xFFD81B60},
        {QStringLiteral("Red"), 0xFFE53935},
        {QStringLiteral("Orange"), 0xFFFB8C00},
        {QStringLiteral("Yellow"), 0xFFFDD835},
        {QStringLiteral("Green"), 0xFF43A047},
        {QStringLiteral("Teal"), 0xFF00897B},
        {QStringLiteral("Blue"), 0xFF1E88E5},
        {QStringLiteral("Navy"), 0xFF1A237E},
        {QStringLiteral("Grey"), 0xFF757575},
    }};
    return palette;
}

const std::array<MediaFilter, 27>& mediaFilters() {
    // Renaming an id leaves clips stored under the old one without a match; the lookup does not
    // read labels. In the descriptions a comma feeds one filter into the next, and a semicolon
    // parts chains joined by bracketed labels: glow splits the picture into a and b, blurs b into
    // g, then blends a with g.
    static const std::array<MediaFilter, 27> filters = {{
        {QStringLiteral("original"), QStringLiteral("Original"), QString()},
        {QStringLiteral("smooth"), QStringLiteral("Smooth skin"), QStringLiteral("smartblur=lr=3:ls=0.8:lt=-12")},
        {QStringLiteral("smooth_more"), QStringLiteral("Extra smooth"), QStringLiteral("smartblur=lr=5:ls=1.0:lt=-20")},
        {QStringLiteral("glow"), QStringLiteral("Soft glow"), QStringLiteral("split[a][b];[b]gblur=sigma=12[g];[a][g]blend=all_mode=screen:all_opacity=0.35")},
        {QStringLiteral("dreamy"), QStringLiteral("Dreamy"), QStringLiteral("split[a][b];[b]gblur=sigma=8[g];[a][g]blend=all_mode=average")},
        {QStringLiteral("vivid"), QStringLiteral("Vivid"), QStringLiteral("eq=saturation=1.5:contrast=1.1")},
        {QStringLiteral("pop"), QStringLiteral("Pop"), QStringLiteral("eq=saturation=2.2:contrast=1.25")},
        {QStringLiteral("bright"), QStringLiteral("Brighter"), QStringLiteral("curves=preset=lighter")},
        {QStringLiteral("dark"), QStringLiteral("Darker"), QStringLiteral("curves=preset=darker")},
        {QStringLiteral("contrast"), QStringLiteral("High contrast"), QStringLiteral("curves=preset=strong_contrast")},
        {QStringLiteral("warm"), QStringLiteral("Warm"), QStringLiteral("colorbalance=rs=0.1:gs=0.02:bs=-0.1")},
        {QStringLiteral("cool"), QStringLiteral("Cool"), QStringLiteral("colorbalance=rs=-0.1:gs=0.0:bs=0.12")},
        {QStringLiteral("golden"), QStringLiteral("Golden hour"), QStringLiteral("colorbalance=rs=0.15:gs=0.05:bs=-0.12,eq=saturation=1.2")},
        {QStringLiteral("teal_orange"), QStringLiteral("Teal & orange"), QStringLiteral("colorbalance=rs=0.12:gs=0.0:bs=-0.08:rh=-0.06:gh=0.0:bh=0.1")},
        {QStringLiteral("mono"), QStringLiteral("Black & white"), QStringLiteral("hue=s=0")},
        {QStringLiteral("noir"), QStringLiteral("Noir"), QStringLiteral("hue=s=0,eq=contrast=1.5:brightness=-0.03")},
        {QStringLiteral("sepia"), QStringLiteral("Sepia"), QStringLiteral("colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131")},
        {QStringLiteral("vintage"), QStringLiteral("Vintage"), QStringLiteral("curves=preset=vintage")},
        {QStringLiteral("cross"), QStringLiteral("Cross process"), QStringLiteral("curves=preset=cross_process")},
        {QStringLiteral("faded"), QStringLiteral("Faded"), QStringLiteral("curves=all='0/0.12 1/0.88',eq=saturation=0.75")},
        {QStringLiteral("vignette"), QStringLiteral("Vignette"), QStringLiteral("vignette=PI/4")},
        {QStringLiteral("sharpen"), QStringLiteral("Sharpen"), QStringLiteral("unsharp=5:5:1.0:5:5:0.0")},
        {QStringLiteral("blur"), QStringLiteral("Blur"), QStringLiteral("gblur=sigma=8")},
        {QStringLiteral("grain"), QStringLiteral("Film grain"), QStringLiteral("noise=alls=18:allf=t+u")},
        {QStringLiteral("sketch"), QStringLiteral("Sketch"), QStringLiteral("edgedetect=low=0.1:high=0.3,negate")},
        {QStringLiteral("negative"), QStringLiteral("Negative"), QStringLiteral("negate")},
        {QStringLiteral("mirror"), QStringLiteral("Mirror"), QStringLiteral("hflip")},
    }};
    return filters;
}

std::optional<MediaFilter> mediaFilter(const QString& id) {
    // The scan stops at the first match, so of two entries sharing an id the later one could not
    // be found. The comparison is case-sensitive: "noir" finds a look, "Noir" gives none.
    for (const MediaFilter& filter : mediaFilters())
        if (filter.id == id) return filter;
    return std::nullopt;
}

}  // namespace velto
