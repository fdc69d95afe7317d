#include "shared_store/src/velto_shared_store.h"

#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>

namespace velto {

namespace {

constexpr std::chrono::milliseconds readLimit{6000};

std::string keyOf(const QString& text) { return text.toUtf8().toStdString(); }

// Tasks are awaited from locals throughout: g++ 12 may destroy temporaries of a co_await
// operand twice when a failure passes through.

// Runs the call apart from its waiter, so that a waiter that gave up leaves it to finish.
// It never throws: the failure goes to the waiter.
QCoro::Task<> callInto(PlatformChannels& channels, QString method, Json arguments,
                       std::shared_ptr<Completion<Json>> done) {
    try {
        auto call = channels.invoke(PlatformChannels::sharedStore, std::move(method), std::move(arguments));
        done->complete(co_await std::move(call));
    } catch (...) {
        done->fail(std::current_exception());
    }
}

QCoro::Task<Json> invokeWithin(PlatformChannels& channels, QString method, Json arguments,
                               std::chrono::milliseconds limit) {
    auto done = std::make_shared<Completion<Json>>();
    startTask(QStringLiteral("shared store"), callInto(channels, std::move(method), std::move(arguments), done));
    auto answer = done->wait(limit);
    co_return co_await std::move(answer);
}

}  // namespace

VeltoSharedStore::VeltoSharedStore(Preferences& prefs, PlatformChannels& channels)
    : prefs_(prefs), channels_(channels) {}

VeltoSharedStore& VeltoSharedStore::instance() {
    static VeltoSharedStore store(Preferences::instance(), PlatformChannels::instance());
    return store;
}

qint64 VeltoSharedStore::nextStamp() {
    const qint64 now = Clock::nowUtc().millis();
    lastStamp_ = now > lastStamp_ ? now : lastStamp_ + 1;
    return lastStamp_;
}

QCoro::Task<QMap<QString, QString>> VeltoSharedStore::read(QString space) {
    if (!localMode_) {
        try {
            Json arguments = Json::object();
            arguments["space"] = keyOf(space);
            auto call = invokeWithin(channels_, QStringLiteral("read"), std::move(arguments), readLimit);
            const Json answer = co_await std::move(call);
            QMap<QString, QString> values;
            if (answer.is_array()) {
                for (const auto& item : answer) {
                    const auto* key = json::member(item, "key");
                    const auto* value = json::member(item, "value");
                    if (key && value && key->is_string() && value->is_string())
                        values.insert(json::toText(*key), json::toText(*value));
                }
            }
            co_return values;
        } catch (const MissingPluginException&) {
            localMode_ = true;
        } catch (...) {
            debugLine(QStringLiteral("shared store read ") + space + QStringLiteral(": ") +
                      errorText(std::current_exception()));
            co_return {};
        }
    }
    co_return readLocal(space);
}

QCoro::Task<> VeltoSharedStore::writeAll(QString space, QMap<QString, std::optional<QString>> entries) {
    if (entries.isEmpty()) co_return;
    if (!localMode_) {
        try {
            for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
                Json arguments = Json::object();
                arguments["space"] = keyOf(space);
                arguments["key"] = keyOf(entry.key());
                arguments["value"] = entry.value() ? json::fromText(*entry.value()) : Json();
                arguments["at"] = nextStamp();
                auto call = channels_.invoke(PlatformChannels::sharedStore, QStringLiteral("write"), std::move(arguments));
                co_await std::move(call);
            }
            co_return;
        } catch (const MissingPluginException&) {
            localMode_ = true;
        } catch (...) {
            debugLine(QStringLiteral("shared store write ") + space + QStringLiteral(": ") +
                      errorText(std::current_exception()));
            co_return;
        }
    }
    writeLocal(space, entries);
}

QCoro::Task<> VeltoSharedStore::write(QString space, QString key, std::optional<QString> value) {
    QMap<QString, std::optional<QString>> entries;
    entries.insert(key, value);
    auto writing = writeAll(std::move(space), std::move(entries));
    co_await std::move(writing);
}

namespace {

Json localRecords(const Preferences& prefs, const QString& name) {
    const auto text = prefs.getText(name);
    if (!text) return Json::object();
    auto records = json::parse(text->toUtf8());
    if (!records || !records->is_object()) return Json::object();
    return *records;
}

}  // namespace

QMap<QString, QString> VeltoSharedStore::readLocal(const QString& space) const {
    QMap<QString, QString> values;
    const Json records = localRecords(prefs_, localPrefix + space);
    for (const auto& [key, record] : records.items()) {
        const auto* value = json::member(record, "v");
        if (value && value->is_string()) values.insert(QString::fromStdString(key), json::toText(*value));
    }
    return values;
}

void VeltoSharedStore::writeLocal(const QString& space, const QMap<QString, std::optional<QString>>& entries) {
    try {
        const QString name = localPrefix + space;
        Json records = localRecords(prefs_, name);
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            Json record = Json::object();
            if (entry.value()) record["v"] = json::fromText(*entry.value());
            record["at"] = nextStamp();
            records[keyOf(entry.key())] = std::move(record);
        }
        if (!prefs_.setText(name, QString::fromUtf8(json::dump(records))))
            throw std::runtime_error("the preferences could not be written");
    } catch (...) {
        debugLine(QStringLiteral("shared store write ") + space + QStringLiteral(": ") +
                  errorText(std::current_exception()));
    }
}

}  // namespace velto
