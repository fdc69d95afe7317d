#pragma once
// Benches leave nothing in the member's folders: a BenchHome gives the process a home of its own
// (its data, cache, config and state folders) for as long as it lives, then removes it. Make it
// first in main, before anything asks where those folders are.
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

class BenchHome {
public:
    BenchHome() {
        const QString home = dir_.path();
        qputenv("HOME", home.toUtf8());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            qputenv(name, QDir(home).filePath(QString::fromLatin1(name)).toUtf8());
    }

private:
    QTemporaryDir dir_{QDir(QDir::tempPath()).filePath(QStringLiteral("velto-bench-XXXXXX"))};
};
