#pragma once
// The reader and cache of a create project's clip pictures, and the maker of finished frame
// images. A picture is read once per key and kept while it is among the most recently asked
// that fit the cache's bytes, so scrubbing and playing in the studio repaint from memory;
// decoding and encoding run on workers and complete on the loop.
#include "create/src/create_clip.h"
#include "create/src/create_overlay.h"
#include "create/src/create_project.h"
#include "media/src/timed_words.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <list>
#include <optional>
#include <vector>

namespace velto {

// A picture read, or what went wrong (for the debug line).
struct CreatePictureRead {
    std::optional<QImage> picture{};
    QString error{};
};

class CreateFrames {
public:
    // Pictures are decoded no wider than this.
    static constexpr int pictureWidth = 1440;
    using Pending = QFuture<std::optional<QImage>>;
    // Reads and decodes the file at a path, off the loop.
    using Reader = std::function<QFuture<CreatePictureRead>(const QString& path)>;

    // What the decoded pictures kept may take: a few dozen of the widest (5.8 MB each).
    static constexpr qint64 keptBytesLimit = 192LL << 20;
    // Failures and stills are kept too, each as a key and little more.
    static constexpr int keptEntriesLimit = 4096;

    // The process's one cache.
    static CreateFrames& shared();

    // With the file reader when none is given.
    explicit CreateFrames(Reader reader = {}, qint64 keptBytes = keptBytesLimit);

    // The bytes of the decoded pictures kept now.
    qint64 keptBytes() const;

    // None at once for a text screen or a clip without a file; else the picture of a photo or
    // the still of a video, at the clip's full path.
    std::optional<Pending> ofClip(const CreateClip& clip, const QString& folder);
    // The picture at `path`, read once and kept; none after a failure, which is not retried.
    Pending picture(const QString& path);
    // No still is taken from a video on this platform: always none, still cached under its key.
    Pending videoStill(const QString& path, double at = 0);

    // A frame of exactly the project shape's pixel size.
    static QFuture<QImage> frame(const CreateProject& project, const std::optional<CreateClip>& clip,
                                 const std::optional<QImage>& picture, const std::vector<CreateOverlay>& overlays = {},
                                 const std::optional<TimedWords>& caption = std::nullopt);
    // The image encoded as PNG; empty bytes when encoding failed.
    static QFuture<QByteArray> png(const QImage& image);

    // Reads the file and decodes its first picture, at most `pictureWidth` wide and turned as
    // its orientation tag says.
    static CreatePictureRead readPictureFile(const QString& path);

private:
    Pending cached(const QString& key, const QString& path, const std::function<QFuture<CreatePictureRead>()>& start);

    // Lets the least recently asked go, past what the cache may take; pictures still being
    // read stay, as their callers wait for them.
    void trim();

    struct Kept {
        Pending pending;
        std::list<QString>::iterator place;  // in recent_
    };
    Reader reader_;
    qint64 keptBytesLimit_;
    QHash<QString, Kept> pictures_;
    std::list<QString> recent_;  // the most recently asked first
};

}  // namespace velto
