/*
 * Checks the FFmpeg argument lists that ffmpegArgs builds against lists written out by hand,
 * without running FFmpeg. graphCases() pairs a project with its inputs, filter graph entries and
 * stream mappings; expected() puts the fixed arguments around them, and the table test compares
 * the two as text, so order and number format count too. workedExample() serves both tests, one
 * for its graph and one for its times, so a change to it must be carried into both.
 */
#include "video_editor_advanced/src/edit_project.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Handed to ffmpegArgs and expected back straight after the picture's -map. The same words are
// spelled out again in kVideoMap and in several cases, so they have to change together.
const QStringList kEncoder{"-c:v", "mpeg4", "-q:v", "2"};
// Here iw and ih are the size of the picture underneath and main_w and main_h that of the photo. A
// 300x600 photo over 640x360 gets w = min(640, 360*300/600) = 180 and h = min(360, 640*600/300) =
// 360, so it fits inside and keeps its shape.
const QString kFit = "scale2ref=w='min(iw,ih*main_w/main_h)':h='min(ih,iw*main_h/main_w)':threads=4";
// Centres the photo. eof_action=repeat holds its single frame after the input has ended, so the
// time shown rests on the enable expression alone, which shownFor() supplies right behind this
// text.
const QString kOver = "overlay=x=(W-w)/2:y=(H-h)/2:eof_action=repeat:enable=";

// A photo input: one frame, timed at 24 frames a second.
QStringList photoInput(const QString& path) { return {"-framerate", "24", "-i", path}; }

// The overlay's span, from `from` up to but not at `to`.
QString shownFor(const QString& from, const QString& to) { return "'gte(t," + from + ")*lt(t+0.0005," + to + ")'"; }

// Leaves id, trim, extension, volume and opacity at their defaults, so the cases also show that a
// default adds no filter to the graph.
EditTrack timedTrack(TrackKind kind, const QString& path, double start, double length) {
    EditTrack made;
    made.kind = kind;
    made.path = made.name = path;
    made.start = start;
    made.length = length;
    return made;
}

// Serves for photo layers and for a still used as the main video, which keeps layer 0.
EditTrack still(const QString& path, double start, double length, int layer = 0) {
    EditTrack made = timedTrack(TrackKind::video, path, start, length);
    made.isStill = true;
    made.layer = layer;
    return made;
}

// The entries of graph are listed apart and joined with semicolons in expected(). Their order is
// part of what is checked, and what is printed when a case fails.
struct GraphCase {
    const char* what;
    EditProject project;
    QStringList inputs;
    QStringList graph;
    QStringList maps;
};

// The whole argument list around a case's inputs, graph entries and mappings.
QStringList expected(const GraphCase& c) {
    // FFmpeg applies options to the file named after them, so input options stand before their -i,
    // and mappings and encoder settings before the output name, which comes last.
    QStringList arguments{"-y"};
    arguments << c.inputs << "-filter_complex" << c.graph.join(";") << c.maps << "-movflags" << "+faststart" << "out.mp4";
    return arguments;
}

// For a project with neither photos nor cuts, where [v0] is already the finished picture. With
// photos the last [oN] is mapped instead, and with cuts [vc].
const QStringList kVideoMap{"-map", "[v0]", "-c:v", "mpeg4", "-q:v", "2"};
const QStringList kSoundMap{"-map", "[am]", "-c:a", "aac", "-b:a", "192k"};

// The video and the trimmed song both end at 12 s and the photo at 5 s, so the project lasts 12 s,
// and the cut from 4 to 5 leaves 11.
EditProject workedExample() {
    EditProject project;
    EditTrack trip = timedTrack(TrackKind::video, "trip.mp4", 0, 12);
    // Set before the track is copied into the project and given to addVideoSound, so both receive
    // the same id.
    trip.id = project.nextId();
    project.video = trip;
    project.addVideoSound(trip);
    EditTrack sun = still("sun.png", 2, 3, 1);
    sun.opacity = 0.5;
    sun.id = project.nextId();
    project.overlays.push_back(sun);
    EditTrack song = timedTrack(TrackKind::audio, "song.mp3", 0, 20);
    // Without the trim the 20 s song would outlast the video and lengthen the project.
    song.trimmedTo = 12;
    song.volume = 0.6;
    song.id = project.nextId();
    project.audio.push_back(song);
    project.cuts = {{4, 5}};
    return project;
}

// Labels follow one scheme: [v0] is the prepared video, [pNr] a photo before fitting, [pN] and
// [bN] the fitted photo and the picture under it, [oN] the two combined, [aN] a sound, [am] the
// mix, [vc] and [ac] what the cuts leave.
std::vector<GraphCase> graphCases() {
    std::vector<GraphCase> cases;

    // Inputs are numbered video, photos, sounds, so the trip's own sound is a second reading of
    // trip.mp4 as input 2. Cuts come after overlays and mixing because their times are project
    // times; the frames and samples left are then timed afresh, which closes the gap.
    cases.push_back({"worked example", workedExample(),
                     QStringList{"-i", "trip.mp4"} + photoInput("sun.png") +
                         QStringList{"-i", "trip.mp4", "-i", "song.mp3"},
                     {"[0:v]setpts=PTS-STARTPTS,format=yuv420p[v0]",
                      "[1:v]scale=threads=4,format=rgba,colorchannelmixer=aa=0.500[p0r]",
                      "[p0r][v0]" + kFit + "[p0][b0]",
                      "[b0][p0]" + kOver + shownFor("2.000", "5.000") + ",format=yuv420p[o0]",
                      "[2:a]asetpts=PTS-STARTPTS[a0]",
                      "[3:a]atrim=duration=12.000,asetpts=PTS-STARTPTS,volume=0.60[a1]",
                      "[a0][a1]amix=inputs=2:normalize=0:duration=longest,apad=whole_dur=12.000,atrim=duration=12.000,"
                      "asetpts=PTS-STARTPTS[am]",
                      "[o0]select='not(between(t,4.000,5.000))',setpts=N/FRAME_RATE/TB[vc]",
                      "[am]aselect='not(between(t,4.000,5.000))',asetpts=N/SR/TB[ac]"},
                     {"-map", "[vc]", "-c:v", "mpeg4", "-q:v", "2", "-map", "[ac]", "-c:a", "aac", "-b:a", "192k"}});

    // A looped still never ends by itself, so trim stops it at its extended 8 s. The sound runs to
    // 10 s, and the last frame is cloned for the remaining 2 s.
    EditProject stillVideo;
    stillVideo.video = still("cover.jpg", 0, 5);
    stillVideo.video->extendedTo = 8;
    stillVideo.audio.push_back(timedTrack(TrackKind::audio, "talk.wav", 0, 10));
    cases.push_back({"a still as the video, extended, under a longer sound", stillVideo,
                     {"-loop", "1", "-framerate", "24", "-i", "cover.jpg", "-i", "talk.wav"},
                     {"[0:v]trim=duration=8.000,setpts=PTS-STARTPTS,tpad=stop_mode=clone:stop_duration=2.000,format=yuv420p[v0]",
                      "[1:a]asetpts=PTS-STARTPTS[a0]",
                      "[a0]amix=inputs=1:normalize=0:duration=longest,apad=whole_dur=10.000,atrim=duration=10.000,"
                      "asetpts=PTS-STARTPTS[am]"},
                     kVideoMap + kSoundMap});

    // The source is 12 s long and extended to 15, so the padding is 3 s.
    EditProject extended;
    extended.video = timedTrack(TrackKind::video, "v.mp4", 0, 12);
    extended.video->extendedTo = 15;
    cases.push_back({"an extended video holds its last frame", extended, {"-i", "v.mp4"},
                     {"[0:v]setpts=PTS-STARTPTS,tpad=stop_mode=clone:stop_duration=3.000,format=yuv420p[v0]"}, kVideoMap});

    // The photo ends at 10 + 2 = 12 s while the video stops at 8, so the last frame is held for 4
    // s beneath it.
    EditProject trimmed;
    trimmed.video = timedTrack(TrackKind::video, "v.mp4", 0, 20);
    trimmed.video->trimmedTo = 8;
    trimmed.overlays.push_back(still("late.png", 10, 2, 1));
    cases.push_back({"a trimmed video in a longer project", trimmed,
                     QStringList{"-i", "v.mp4"} + photoInput("late.png"),
                     {"[0:v]trim=duration=8.000,setpts=PTS-STARTPTS,tpad=stop_mode=clone:stop_duration=4.000,format=yuv420p[v0]",
                      "[1:v]scale=threads=4,format=rgba[p0r]", "[p0r][v0]" + kFit + "[p0][b0]",
                      "[b0][p0]" + kOver + shownFor("10.000", "12.000") + ",format=yuv420p[o0]"},
                     {"-map", "[o0]", "-c:v", "mpeg4", "-q:v", "2"}});

    // The sound starts the project at 0 and the video enters at 3, hence 3 s of black. Both end at
    // 8 s, so no tail is added.
    EditProject lead;
    lead.video = timedTrack(TrackKind::video, "v.mp4", 3, 5);
    lead.audio.push_back(timedTrack(TrackKind::audio, "s.wav", 0, 8));
    cases.push_back({"a black lead", lead, {"-i", "v.mp4", "-i", "s.wav"},
                     {"[0:v]setpts=PTS-STARTPTS,tpad=start_mode=add:start_duration=3.000:color=black,format=yuv420p[v0]",
                      "[1:a]asetpts=PTS-STARTPTS[a0]",
                      "[a0]amix=inputs=1:normalize=0:duration=longest,apad=whole_dur=8.000,atrim=duration=8.000,"
                      "asetpts=PTS-STARTPTS[am]"},
                     kVideoMap + kSoundMap});

    // The video runs from 0.01 to 5.01 s and the sound to 5.02, which leaves about 0.01 s at
    // either end. Neither is padded in the picture, yet the sound still gets its full 5.020 s.
    EditProject smallPads;
    smallPads.video = timedTrack(TrackKind::video, "v.mp4", 0.01, 5);
    smallPads.audio.push_back(timedTrack(TrackKind::audio, "s.wav", 0, 5.02));
    cases.push_back({"a lead and a tail of 0.01 s or less", smallPads, {"-i", "v.mp4", "-i", "s.wav"},
                     {"[0:v]setpts=PTS-STARTPTS,format=yuv420p[v0]", "[1:a]asetpts=PTS-STARTPTS[a0]",
                      "[a0]amix=inputs=1:normalize=0:duration=longest,apad=whole_dur=5.020,atrim=duration=5.020,"
                      "asetpts=PTS-STARTPTS[am]"},
                     kVideoMap + kSoundMap});

    // empty.png has no length and so no input, but as the lower layer it still uses up number 0:
    // top.png is read from input 1 and labelled p1. The crop's corners become a size, 0.9 - 0.1 =
    // 0.8 wide and 1 - 0.25 = 0.75 high. Opacity on the main video darkens its colours instead of
    // setting alpha as a photo's does.
    EditProject leftOut;
    leftOut.video = timedTrack(TrackKind::video, "v.mp4", 0, 6);
    leftOut.overlays.push_back(still("top.png", 1, 2, 2));
    leftOut.overlays.push_back(still("empty.png", 0, 0, 1));
    leftOut.crop = EditCrop{0.1, 0.25, 0.9, 1};
    leftOut.video->opacity = 0.4;
    cases.push_back({"a left-out layer keeps the labels of the next; crop and fade", leftOut,
                     QStringList{"-i", "v.mp4"} + photoInput("top.png"),
                     {"[0:v]setpts=PTS-STARTPTS,crop=iw*0.800:ih*0.750:iw*0.100:ih*0.250,"
                      "format=rgb24,colorchannelmixer=rr=0.400:gg=0.400:bb=0.400,format=yuv420p[v0]",
                      "[1:v]scale=threads=4,format=rgba[p1r]", "[p1r][v0]" + kFit + "[p1][b1]",
                      "[b1][p1]" + kOver + shownFor("1.000", "3.000") + ",format=yuv420p[o1]"},
                     {"-map", "[o1]", "-c:v", "mpeg4", "-q:v", "2"}});

    // Each photo over the picture so far, in layer order; only the last overlay converts back.
    EditProject overlapping;
    overlapping.video = timedTrack(TrackKind::video, "v.mp4", 1, 6);
    overlapping.audio.push_back(timedTrack(TrackKind::audio, "s.wav", 0, 7));
    // Added top layer first, so the expected order can come only from layer: low.png becomes input
    // 1 and p0, and high.png is then laid over [o0].
    overlapping.overlays.push_back(still("high.png", 2, 3, 2));
    overlapping.overlays.push_back(still("low.png", 0.5, 3, 1));
    overlapping.overlays.back().opacity = 0.25;
    cases.push_back({"overlapping layers, each laid over the last", overlapping,
                     QStringList{"-i", "v.mp4"} + photoInput("low.png") + photoInput("high.png") +
                         QStringList{"-i", "s.wav"},
                     {"[0:v]setpts=PTS-STARTPTS,tpad=start_mode=add:start_duration=1.000:color=black,format=yuv420p[v0]",
                      "[1:v]scale=threads=4,format=rgba,colorchannelmixer=aa=0.250[p0r]",
                      "[p0r][v0]" + kFit + "[p0][b0]", "[b0][p0]" + kOver + shownFor("0.500", "3.500") + "[o0]",
                      "[2:v]scale=threads=4,format=rgba[p1r]", "[p1r][o0]" + kFit + "[p1][b1]",
                      "[b1][p1]" + kOver + shownFor("2.000", "5.000") + ",format=yuv420p[o1]",
                      "[3:a]asetpts=PTS-STARTPTS[a0]",
                      "[a0]amix=inputs=1:normalize=0:duration=longest,apad=whole_dur=7.000,atrim=duration=7.000,"
                      "asetpts=PTS-STARTPTS[am]"},
                     {"-map", "[o1]", "-c:v", "mpeg4", "-q:v", "2", "-map", "[am]", "-c:a", "aac", "-b:a", "192k"}});

    EditProject sounds;
    sounds.video = timedTrack(TrackKind::video, "v.mp4", 0, 30);
    EditTrack looped = timedTrack(TrackKind::audio, "loop.wav", 0, 10);
    // Looped without end and then trimmed to 30 s; the trim is what makes it stop.
    looped.extendedTo = 30;
    // A start of 0.0004 s and a volume of 1.005 are too close to 0 and 1 to count, so neither
    // adelay nor volume appears.
    EditTrack nearlyOne = timedTrack(TrackKind::audio, "near.wav", 0.0004, 5);
    nearlyOne.volume = 1.005;
    // adelay counts in milliseconds, so 2.5 s becomes 2500.
    EditTrack louder = timedTrack(TrackKind::audio, "loud.wav", 2.5, 5);
    louder.volume = 1.5;
    sounds.audio = {looped, nearlyOne, louder};
    cases.push_back({"loops, volumes and delays", sounds, {"-i", "v.mp4", "-i", "loop.wav", "-i", "near.wav", "-i", "loud.wav"},
                     {"[0:v]setpts=PTS-STARTPTS,format=yuv420p[v0]",
                      "[1:a]aloop=loop=-1:size=2147483647,atrim=duration=30.000,asetpts=PTS-STARTPTS[a0]",
                      "[2:a]asetpts=PTS-STARTPTS[a1]", "[3:a]asetpts=PTS-STARTPTS,volume=1.50,adelay=2500:all=1[a2]",
                      "[a0][a1][a2]amix=inputs=3:normalize=0:duration=longest,apad=whole_dur=30.000,atrim=duration=30.000,"
                      "asetpts=PTS-STARTPTS[am]"},
                     kVideoMap + kSoundMap});

    EditProject soundCut;
    soundCut.video = timedTrack(TrackKind::video, "v.mp4", 0, 10);
    // With no sounds there is no mix, no aselect and no second mapping, and the cut reads [v0]
    // directly.
    soundCut.cuts = {{2, 3}};
    cases.push_back({"cuts without sounds", soundCut, {"-i", "v.mp4"},
                     {"[0:v]setpts=PTS-STARTPTS,format=yuv420p[v0]",
                      "[v0]select='not(between(t,2.000,3.000))',setpts=N/FRAME_RATE/TB[vc]"},
                     {"-map", "[vc]", "-c:v", "mpeg4", "-q:v", "2"}});
    return cases;
}

}  // namespace

TEST(ExportGraph, ArgumentListsForATableOfProjects) {
    for (const GraphCase& c : graphCases()) {
        const QStringList made = c.project.ffmpegArgs("out.mp4", kEncoder);
        // Joined with line breaks so that a failure prints as a difference by argument instead of
        // two long lines.
        EXPECT_EQ(made.join("\n").toStdString(), expected(c).join("\n").toStdString()) << c.what;
    }
}

TEST(ExportGraph, WorkedExampleTimes) {
    const EditProject project = workedExample();
    EXPECT_DOUBLE_EQ(project.origin(), 0);
    EXPECT_DOUBLE_EQ(project.span(), 12);
    EXPECT_DOUBLE_EQ(project.savedLength(), 11);
}
