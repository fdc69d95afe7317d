#pragma once
// Member pictures decoded for avatars: off the UI loop, at the width they are drawn at and cut
// round (avatar::roundPicture), a few at a time in the order they were asked for (so the first
// painted come first, each drawn as it comes), and kept in a bounded cache so a long list never
// holds more than a few screens of them. A picture that no codec reads is remembered as broken, and drawn as the initials
// disc.
#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <deque>

namespace velto {

class AvatarImages : public QObject {
    Q_OBJECT
public:
    // Decoded pictures kept, with the bytes they came from, in kilobytes.
    static constexpr int kKeptKilobytes = 48 * 1024;
    static constexpr int kDecodesAtOnce = 3;

    struct Key {
        quintptr bytes = 0;  // the bytes object: the cache entry holds it, so it stays unique
        int width = 0;
        bool operator==(const Key&) const = default;
    };

    static AvatarImages& instance();

    // The picture decoded at `width` pixels when that is done; else null, and a decode starts
    // (ready() follows). A broken picture stays null.
    const QImage* image(const QByteArray& bytes, int width);
    static Key keyOf(const QByteArray& bytes, int width);

signals:
    void ready(velto::AvatarImages::Key key);

private:
    struct Decoded {
        QByteArray bytes;
        QImage image;  // null when broken
    };
    struct Asked {
        Key key;
        QByteArray bytes;
    };
    void startDecodes();
    void decode(Asked asked);

    QCache<Key, Decoded> decoded_{kKeptKilobytes};
    QHash<Key, QByteArray> decoding_;  // asked for, waiting or running
    std::deque<Asked> waiting_;
    int running_ = 0;
};

size_t qHash(const AvatarImages::Key& key, size_t seed = 0);

}  // namespace velto
