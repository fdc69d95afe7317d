#pragma once
// What a live location sharer reads in tests and benches: the chat engine, a fixed token and a
// count of the agreements' reloads.
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_simple/src/engine/velto_chat.h"

#include <QString>
#include <memory>
#include <utility>

namespace velto::testing {

class EngineShareHost final : public LiveShareHost {
public:
    EngineShareHost(std::unique_ptr<VeltoChat>& engine, QString token, int* reloads = nullptr)
        : engine_(engine), token_(std::move(token)), reloads_(reloads) {}

    VeltoChat& chat() override { return *engine_; }
    QString token() const override { return token_; }
    void reloadAgreements() override {
        if (reloads_) ++*reloads_;
    }

private:
    std::unique_ptr<VeltoChat>& engine_;
    QString token_;
    int* reloads_;
};

}  // namespace velto::testing
