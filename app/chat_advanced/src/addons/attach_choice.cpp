/*
 * Gives each way of attaching its look and, through AttachPicker::pick, a picker that ends in a
 * list of PickedFile. The camera choices go through the capture hook, the file choices through
 * OpenFileDialog with a type group built here. Cancelling, an unfilled hook and the video note
 * choice all come back as an empty list, so callers have one case to handle.
 */
#include "chat_advanced/src/addons/attach_choice.h"

#include "chat_advanced/src/addons/ui/add_on_colours.h"
#include "media/src/ui/open_file_dialog.h"

namespace velto {

namespace {

const QString pickLabel = QStringLiteral("Attach");

// Keeps the order of the paths, which is the order the album is later sent in.
std::vector<PickedFile> pickedOf(const QStringList& paths) {
    std::vector<PickedFile> files;
    for (const QString& path : paths) files.push_back(PickedFile::of(path));
    return files;
}

// Turns the dialog's optional path into a list of one or none, so a single pick and a multiple
// pick look alike to the caller.
QCoro::Task<std::vector<PickedFile>> pickOne(FileTypeGroup types) {
    auto choosing = OpenFileDialog::chooseOne(std::move(types), pickLabel);
    const std::optional<QString> path = co_await choosing;
    co_return path ? pickedOf({*path}) : std::vector<PickedFile>{};
}

}  // namespace

AttachChoiceLook lookOf(AttachChoice choice) {
    // There is no default case, so a compiler with switch warnings on can point out a new choice
    // that has no look.
    switch (choice) {
    case AttachChoice::takePhoto: return {QStringLiteral("photo_camera"), QStringLiteral("Take a photo"), addOnColours::takePhoto()};
    case AttachChoice::recordVideo: return {QStringLiteral("videocam"), QStringLiteral("Record a video"), addOnColours::recordVideo()};
    case AttachChoice::photos: return {QStringLiteral("photo_library"), QStringLiteral("Photos and videos"), addOnColours::photos()};
    case AttachChoice::video: return {QStringLiteral("video_library"), QStringLiteral("A video"), addOnColours::video()};
    case AttachChoice::audioFile: return {QStringLiteral("audiotrack"), QStringLiteral("Audio file"), addOnColours::audioFile()};
    case AttachChoice::document: return {QStringLiteral("description"), QStringLiteral("Document"), addOnColours::document()};
    case AttachChoice::anyFile: return {QStringLiteral("insert_drive_file"), QStringLiteral("Any file"), addOnColours::anyFile()};
    case AttachChoice::videoMessage: return {QStringLiteral("video_call"), QStringLiteral("Video note"), addOnColours::videoNote()};
    }
    // Reached just by a value outside the enum, which gets an empty icon and label and an invalid
    // colour.
    return {};
}

// The list is written by hand in the order of the enum. A new choice has to be added here as well
// as in lookOf and pick.
std::vector<AttachChoice> allAttachChoices() {
    return {AttachChoice::takePhoto, AttachChoice::recordVideo, AttachChoice::photos,   AttachChoice::video,
            AttachChoice::audioFile, AttachChoice::document,    AttachChoice::anyFile, AttachChoice::videoMessage};
}

// The fields of each group run in this order: label, MIME types, Apple uniform type identifiers,
// and file extensions without the dot.
FileTypeGroup audioTypes() {
    return {QStringLiteral("Audio"),
            {QStringLiteral("audio/*")},
            {QStringLiteral("public.audio")},
            {"mp3", "m4a", "aac", "wav", "ogg", "oga", "opus", "flac", "amr", "weba"}};
}

// The MIME types and the extensions run in the same order, from pdf to csv, thirteen of each. A
// new format belongs in both lists.
FileTypeGroup documentTypes() {
    return {QStringLiteral("Documents"),
            {"application/pdf", "application/msword",
             "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "application/vnd.ms-excel",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application/vnd.ms-powerpoint",
             "application/vnd.openxmlformats-officedocument.presentationml.presentation",
             "application/vnd.oasis.opendocument.text", "application/vnd.oasis.opendocument.spreadsheet",
             "application/vnd.oasis.opendocument.presentation", "application/rtf", "text/plain", "text/csv"},
            {"com.adobe.pdf", "com.microsoft.word.doc", "org.openxmlformats.wordprocessingml.document",
             "com.microsoft.excel.xls", "org.openxmlformats.spreadsheetml.sheet", "com.microsoft.powerpoint.ppt",
             "org.openxmlformats.presentationml.presentation", "public.rtf", "public.plain-text",
             "public.comma-separated-values-text"},
            {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "rtf", "txt", "csv"}};
}

// With all three lists empty the group names no type to narrow the dialog to.
FileTypeGroup anyFileTypes() { return {QStringLiteral("Any file"), {}, {}, {}}; }

// The last seven extensions, mp4 to avi, are the whole list of videoTypes, so a video format added
// to one belongs in the other too.
FileTypeGroup photoAndVideoTypes() {
    return {QStringLiteral("Photos and videos"),
            {QStringLiteral("image/*"), QStringLiteral("video/*")},
            {QStringLiteral("public.image"), QStringLiteral("public.movie")},
            {"jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp", "mp4", "mov", "m4v", "3gp", "webm", "mkv",
             "avi"}};
}

FileTypeGroup videoTypes() {
    return {QStringLiteral("Videos"),
            {QStringLiteral("video/*")},
            {QStringLiteral("public.movie")},
            {"mp4", "mov", "m4v", "3gp", "webm", "mkv", "avi"}};
}

QCoro::Task<std::vector<PickedFile>> AttachPicker::pick(QWidget* context, AttachChoice choice) {
    switch (choice) {
    case AttachChoice::takePhoto:
    case AttachChoice::recordVideo: {
        // Without a camera page the result is the same empty list as a cancelled capture.
        // canCapture lets a menu leave these choices out beforehand.
        if (!hooks.capture) co_return std::vector<PickedFile>{};
        const bool video = choice == AttachChoice::recordVideo;
        // A video is asked for with a limit of 180 seconds, three minutes. A photo passes no
        // limit.
        const std::optional<std::chrono::seconds> longest =
            video ? std::optional<std::chrono::seconds>(std::chrono::seconds(180)) : std::nullopt;
        auto capturing = hooks.capture(context, video, longest);
        const std::optional<PickedFile> taken = co_await capturing;
        co_return taken ? std::vector<PickedFile>{*taken} : std::vector<PickedFile>{};
    }
    case AttachChoice::photos: {
        auto choosing = OpenFileDialog::chooseSeveral(photoAndVideoTypes(), pickLabel);
        const std::optional<QStringList> paths = co_await choosing;
        co_return paths ? pickedOf(*paths) : std::vector<PickedFile>{};
    }
    case AttachChoice::video: {
        auto picking = pickOne(videoTypes());
        co_return co_await picking;
    }
    case AttachChoice::audioFile: {
        auto picking = pickOne(audioTypes());
        co_return co_await picking;
    }
    case AttachChoice::document: {
        auto picking = pickOne(documentTypes());
        co_return co_await picking;
    }
    case AttachChoice::anyFile: {
        auto picking = pickOne(anyFileTypes());
        co_return co_await picking;
    }
    // A video note is recorded and sent by sendVideoMessage, so there is no file to pick and this
    // falls through to the empty list.
    case AttachChoice::videoMessage: break;
    }
    co_return std::vector<PickedFile>{};
}

}  // namespace velto
