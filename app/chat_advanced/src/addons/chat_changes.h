#pragma once
// The chat engine's changes for readers set up before the engine is: says changed() whenever the
// engine does, reaching the engine only once someone listens (so start-up makes no engine early).
#include <QObject>

namespace velto {

class ChatChanges : public QObject {
    Q_OBJECT
public:
    static ChatChanges& instance();

signals:
    void changed();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool following_ = false;
};

}  // namespace velto
