#pragma once
// The pictures of chat lines for the line list: fetched through the chat media store (a file,
// or only the bytes for a guarantee-read line), decoded in a background worker at no more than
// 720 pixels wide, and kept for the rows that draw them. Their proportions are learned on the
// way (PictureShapes). The list repaints a row when its picture arrives (changed()).
#include "chat_simple/src/models/chat_line.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <list>
#include <qcoro/qcorotask.h>

namespace velto {

// Where a line's picture comes from: the chat media store unless replaced (tests, the gallery
// and the benches).
class LinePictureSource {
public:
    virtual QCoro::Task<QString> file(ChatLine line) = 0;
    virtual QCoro::Task<QByteArray> bytes(ChatLine line) = 0;  // a guarantee-read picture
    static LinePictureSource& store();

protected:
    ~LinePictureSource() = default;
};

class PictureLoader : public QObject {
    Q_OBJECT
public:
    enum class State { waiting, shown, failed, undecodable };
    struct Picture {
        State state = State::waiting;
        QImage image;
        QString path;      // the file shown, for the viewer
        QByteArray bytes;  // a guarantee-read picture, only ever in memory
    };

    static constexpr int decodeWidth = 720;

    // `source` outlives the loader.
    explicit PictureLoader(LinePictureSource& source, QObject* parent = nullptr);
    static PictureLoader& instance();

    // The picture as far as it has come; the first ask starts its fetch.
    const Picture& picture(const ChatLine& line);
    // The picture as far as it has come, without starting a fetch; none when never asked for.
    const Picture* find(const QString& lineId) const;
    // A new fetch after a failure.
    void retry(const ChatLine& line);
    // Completes once no fetch is under way (tests, the gallery and the bench).
    bool busy() const { return running_ > 0; }

signals:
    void changed(const QString& lineId);

private:
    QCoro::Task<> fetch(ChatLine line);
    void settle(const QString& lineId, Picture picture);
    void forgetOldest();

    LinePictureSource& source_;
    QHash<QString, Picture> pictures_;
    // Line ids of decoded pictures, oldest first; only so many stay in memory.
    std::list<QString> decoded_;
    int running_ = 0;
};

}  // namespace velto
