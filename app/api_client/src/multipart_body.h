#pragma once
// The body of a multipart form upload as a device that the HTTP transport pulls from: file
// parts are handed over in slices of 65,536 bytes (never more in one read), and each file's
// progress callback hears (sent bytes, total bytes) once each slice has been taken, before the
// next. A large file is thus never copied into the request whole, and a file part taken from
// disk is read slice by slice as the transport asks. Chat attachments, voice notes, profile
// pictures and posts build their uploads with it and send them with ApiClient::read.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace velto {

// A file part's bytes: held in memory, or made afresh by `open` each time the body is sent
// (`length` of them), so that a large upload can be produced as it goes out.
struct UploadFile {
    UploadFile(QByteArray held = {}) : bytes(std::move(held)), length(bytes.size()) {}
    UploadFile(std::function<std::shared_ptr<QIODevice>()> opener, qint64 size) : open(std::move(opener)), length(size) {}

    QByteArray bytes;
    std::function<std::shared_ptr<QIODevice>()> open;
    qint64 length = 0;
};

class MultipartBody : public QIODevice {
    Q_OBJECT
public:
    static constexpr qint64 kSliceSize = 65536;
    using Progress = std::function<void(qint64 sentBytes, qint64 totalBytes)>;

    MultipartBody();

    // Parts go out in the order added; add them all before the body is opened or sent.
    void addField(const QString& name, const QString& value);
    void addFile(const QString& name, const QString& fileName, UploadFile file,
                 const QString& contentType = QStringLiteral("application/octet-stream"), Progress onProgress = {});

    // A file part read from `path` as it is sent; its size is taken now. False (and nothing
    // added) when the file cannot be opened. A file that shrinks while it is sent fails the read.
    bool addFileFrom(const QString& name, const QString& fileName, const QString& path,
                     const QString& contentType = QStringLiteral("application/octet-stream"));

    // The "Content-Type" of the request: multipart/form-data with this body's boundary.
    QString contentType() const;
    QString boundary() const { return boundary_; }

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Segment {
        QByteArray bytes;
        bool isFile = false;
        Progress onProgress;
        qint64 reported = 0;  // the furthest progress already told
        QString path;         // a part read from disk: its bytes stay empty
        qint64 length = 0;    // the part's size (the file's, for a part from disk)
        std::shared_ptr<QFile> file;  // opened on the first read
        std::function<std::shared_ptr<QIODevice>()> opener;  // a part made as it is sent
        std::shared_ptr<QIODevice> device;                    // made by `opener` on the first read
    };
    void appendText(const QByteArray& text);
    static qint64 lengthOf(const Segment& segment);
    static qint64 readFile(Segment& segment, qint64 offset, char* data, qint64 count);
    static qint64 readDevice(Segment& segment, qint64 offset, char* data, qint64 count);
    std::vector<Segment> segments() const;

    QString boundary_;
    std::vector<Segment> parts_;  // without the closing boundary
    std::vector<Segment> ready_;  // with it, once opened
};

}  // namespace velto
