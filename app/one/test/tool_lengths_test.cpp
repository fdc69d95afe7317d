// The length of recording bytes: measured from a file in the private temporary folder that is
// gone afterwards, also when measuring fails, and that a strange extension cannot move elsewhere.
#include "one/src/tool_lengths.h"
#include "platform/test/private_temporary.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velto {
namespace {

// Runs toolLengths::bytesSeconds three times with a measuring coroutine that notes the path it was
// given and the bytes it could read there, and judges both once the call has ended. The file
// exists only while the coroutine runs, so its content has to be read inside.
TEST(ToolLengths, MeasuresAFileInThePrivateFolderThatIsGoneAfterwards) {
    testing_support::PrivateTemporary places;
    ASSERT_TRUE(places.valid());
    struct Case {
        QString extension;
        QString suffix;
        bool fails;
    };
    // The dots and slashes of "../../evil/mp4" have to drop out and its letters stay, which gives
    // the suffix "evilmp4" and no step out of the folder.
    for (const Case& c : std::vector<Case>{{"webm", "webm", false}, {"../../evil/mp4", "evilmp4", false}, {"mp4", "mp4", true}}) {
        QString seen;
        QByteArray written;
        auto measure = [&](QString path) -> QCoro::Task<std::optional<double>> {
            seen = path;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) written = file.readAll();
            // Thrown after the read, so the failing case checks the bytes as well as the removal.
            if (c.fails) throw std::runtime_error("no length");
            co_return 2.5;
        };
        std::optional<double> seconds;
        bool failed = false;
        try {
            // The wait keeps seen and written, which the coroutine fills by reference, alive until
            // it has ended.
            seconds = waitForTask(toolLengths::bytesSeconds("video bytes", c.extension, measure));
        } catch (const std::runtime_error&) {
            failed = true;
        }
        const QFileInfo file(seen);
        EXPECT_EQ(file.absolutePath(), AppFolders::temporary()) << c.extension.toStdString();
        EXPECT_EQ(places.systemEntries(), QStringList());
        EXPECT_TRUE(file.fileName().startsWith("length_")) << file.fileName().toStdString();
        EXPECT_EQ(file.suffix(), c.suffix);
        EXPECT_EQ(written, "video bytes");
        EXPECT_FALSE(file.exists()) << "the measured file is left behind";
        EXPECT_EQ(failed, c.fails);
        if (!c.fails) {
            EXPECT_EQ(seconds, 2.5);
        }
    }
}

}  // namespace
}  // namespace velto
