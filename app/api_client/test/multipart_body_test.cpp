// The multipart upload body: slices of 65,536 bytes with progress after each, and a form the
// service can read.
#include "api_client/src/api_client.h"
#include "api_client/src/multipart_body.h"
#include "api_client/src/shared_http.h"
#include "api_test_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::runToEnd;
using testing_support::startService;

using Calls = std::vector<std::pair<qint64, qint64>>;

// Reads the body the way a transport does, in reads of `chunk` bytes.
QByteArray drain(MultipartBody& body, qint64 chunk, std::vector<qint64>* readSizes = nullptr) {
    QByteArray all;
    // An empty read ends the loop too, so a body that stops giving bytes without reporting its end
    // cannot hang the test.
    while (!body.atEnd()) {
        const QByteArray piece = body.read(chunk);
        if (piece.isEmpty()) break;
        if (readSizes) readSizes->push_back(piece.size());
        all += piece;
    }
    return all;
}

TEST(MultipartBody, HandsOverSlicesWithProgressAfterEach) {
    // The first read size, 1 MiB, is larger than a slice and the second is a quarter of one.
    // Progress must follow the slices and not the reads, so both sizes expect the same two calls.
    for (const qint64 chunk : {qint64(1) << 20, qint64(16384)}) {
        SCOPED_TRACE(chunk);
        Calls calls;
        MultipartBody body;
        body.addField("to", "42");
        // The file is one byte longer than a slice, so it goes out as 65,536 bytes and then 1.
        body.addFile("file", "a.bin", QByteArray(65537, 'x'), "application/octet-stream",
                      [&](qint64 sent, qint64 total) { calls.emplace_back(sent, total); });
        ASSERT_TRUE(body.open(QIODevice::ReadOnly));
        std::vector<qint64> sizes;
        const QByteArray all = drain(body, chunk, &sizes);
        // The size announced by the body covers the part headers and boundaries as well as the
        // file, and must equal what is really handed over.
        EXPECT_EQ(all.size(), body.size());
        EXPECT_EQ(calls, Calls({{65536, 65537}, {65537, 65537}}));
        for (qint64 size : sizes) EXPECT_LE(size, MultipartBody::kSliceSize);
        // Only reads larger than a slice can show a full slice arriving in one piece; reads of
        // 16,384 bytes never reach 65,536.
        if (chunk > MultipartBody::kSliceSize) {
            EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 65536), 1);
        }
    }
}

TEST(MultipartBody, AnEmptyFileGivesNoProgress) {
    Calls calls;
    MultipartBody body;
    body.addFile("file", "empty", QByteArray(), "application/octet-stream",
                 [&](qint64 sent, qint64 total) { calls.emplace_back(sent, total); });
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    // The form around the empty part is still read to its end; without that, the empty list of
    // calls would prove nothing.
    drain(body, 1 << 20);
    EXPECT_TRUE(calls.empty());
}

TEST(MultipartBody, AFilePartIsReadFromDiskInSlicesAndAMissingFileIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    QByteArray bytes(150000, 'a');
    // The pattern repeats every 251 bytes, which does not divide 65,536: the second slice starts
    // with the value 25 and the third with 50. A slice that is repeated or out of order therefore
    // changes the result.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    MultipartBody inMemory;
    inMemory.addFile("media[]", "clip.mp4", bytes, "video/mp4");
    MultipartBody fromDisk;
    // The refused file must leave nothing behind in the form, or the sizes compared below would
    // differ.
    EXPECT_FALSE(fromDisk.addFileFrom("media[]", "gone.mp4", dir.filePath("gone.mp4"), "video/mp4"));
    ASSERT_TRUE(fromDisk.addFileFrom("media[]", "clip.mp4", path, "video/mp4"));
    ASSERT_TRUE(inMemory.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fromDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromDisk.size(), inMemory.size());
    std::vector<qint64> sizes;
    const QByteArray read = drain(fromDisk, 1 << 20, &sizes);
    for (qint64 size : sizes) EXPECT_LE(size, MultipartBody::kSliceSize);
    // The same form, with the boundary the only difference.
    const QByteArray held = drain(inMemory, 1 << 20);
    QByteArray expected = held;
    // Putting one boundary in the other's place lets everything else be compared byte for byte,
    // the part headers included.
    expected.replace(inMemory.boundary().toLatin1(), fromDisk.boundary().toLatin1());
    EXPECT_EQ(read, expected);

    // A part made as it is sent, by a device opened on the first read: the same form again,
    // also when the transport goes back and reads it a second time.
    int opened = 0;
    MultipartBody made;
    // The length is given beside the opener because the body has to tell its size before the
    // device exists; the checks after open() hold it to that, with the size known and nothing
    // opened yet.
    made.addFile("media[]", "clip.mp4",
                 UploadFile([&] {
                     ++opened;
                     auto device = std::make_shared<QFile>(path);
                     device->open(QIODevice::ReadOnly);
                     return std::shared_ptr<QIODevice>(device);
                 }, bytes.size()),
                 "video/mp4");
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(made.size(), inMemory.size());
    QByteArray fromDevice = held;
    fromDevice.replace(inMemory.boundary().toLatin1(), made.boundary().toLatin1());
    EXPECT_EQ(drain(made, 1 << 20), fromDevice);
    // Going back must rewind the device that is already open: the count stays at 1, and smaller
    // reads give the same bytes again.
    ASSERT_TRUE(made.seek(0));
    EXPECT_EQ(drain(made, 16384), fromDevice);
    EXPECT_EQ(opened, 1);
}

TEST(MultipartBody, IsAFormTheServiceReceivesWhole) {
    TestService service;
    startService(service);
    ApiClient client(SharedHttp::client(), service.baseUrl(), 10s);
    const QByteArray bytes(200000, 'z');
    Calls calls;
    // The body is made inside the callback, so this holder keeps it within reach for the boundary
    // and size checks after the upload.
    auto made = std::make_shared<std::shared_ptr<MultipartBody>>();
    const Json answer = runToEnd(client.read([&] {
        auto body = std::make_shared<MultipartBody>();
        body->addField("to", "42");
        body->addFile("file", "say \"hi\".bin", bytes, "application/octet-stream",
                      [&](qint64 sent, qint64 total) { calls.emplace_back(sent, total); });
        // A QIODevice gives no bytes until it is open, so the body is opened before the request
        // takes it.
        body->open(QIODevice::ReadOnly);
        *made = body;
        HttpRequest request;
        request.method = "POST";
        request.url = client.uri("/api/test/upload");
        request.headers = client.headers("", false);
        request.headers.insert("Content-Type", body->contentType());
        request.bodyDevice = body;
        return request;
    }, ""));
    const QString boundary = (*made)->boundary();
    EXPECT_EQ(answer.value("contentType", ""), ("multipart/form-data; boundary=" + boundary).toStdString());
    EXPECT_EQ(answer.value("bytes", 0), (*made)->size());
    // Progress is the running sum of file bytes, without the form's own text: three full slices
    // make 196,608, and the remaining 3,392 bytes bring it to 200,000.
    EXPECT_EQ(calls, Calls({{65536, 200000}, {131072, 200000}, {196608, 200000}, {200000, 200000}}));

    const QByteArray received = service.requests().last().body;
    // The quotes in the file name arrive as %22, since a bare quote would end the quoted value
    // early. The plain field has no type or length header; the file part has both.
    const QByteArray expectedHead = "--" + boundary.toLatin1() +
                                    "\r\nContent-Disposition: form-data; name=\"to\"\r\n\r\n42\r\n--" +
                                    boundary.toLatin1() +
                                    "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"say %22hi%22.bin\"\r\n"
                                    "Content-Type: application/octet-stream\r\nContent-Length: 200000\r\n\r\n";
    EXPECT_TRUE(received.startsWith(expectedHead));
    EXPECT_TRUE(received.endsWith("\r\n--" + boundary.toLatin1() + "--\r\n"));
    // The file's bytes must begin right after the blank line that ends its headers, unchanged and
    // in full.
    EXPECT_EQ(received.mid(expectedHead.size(), bytes.size()), bytes);
}

}  // namespace
}  // namespace velto
