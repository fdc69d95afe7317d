#pragma once
// The project's JSON helper over nlohmann::ordered_json: objects keep insertion order, so writers
// put keys in the order their record gives; an integer (4) is told apart from a number with a
// fraction or exponent (4.0, 1e3). Readers are lenient: a missing or mistyped key gives its
// default, and parsing never throws.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include "toolkit_core/src/json_value.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

namespace json {

// Parses a JSON text; none for anything that is not valid JSON.
std::optional<Json> parse(const QByteArray& bytes);
// The compact text of a value (invalid UTF-8 in strings is replaced, never thrown on).
QByteArray dump(const Json& value);

Json fromText(const QString& text);
// The text of a JSON string; the empty text for anything else.
QString toText(const Json& value);

// The member `key` of an object, or null when `value` is no object or has no such key.
const Json* member(const Json& value, std::string_view key);

QString text(const Json& object, std::string_view key, const QString& fallback = {});
std::optional<QString> optionalText(const Json& object, std::string_view key);
// Only a JSON integer counts: {"id":4.0} has no integer "id".
std::optional<qint64> integer(const Json& object, std::string_view key);
qint64 integerOr(const Json& object, std::string_view key, qint64 fallback = 0);
// Any JSON number, integer or not.
std::optional<double> number(const Json& object, std::string_view key);
// A JSON number as a whole number, its fraction dropped; none for anything else and for a number
// that 64 bits cannot hold (NaN, infinite, or too large either way).
std::optional<qint64> wholeNumber(const Json& value);
double numberOr(const Json& object, std::string_view key, double fallback = 0);
bool flag(const Json& object, std::string_view key, bool fallback = false);
// The strings of a list member, skipping entries that are not strings.
QStringList texts(const Json& object, std::string_view key);
// The member when it is an object (or list), else none.
std::optional<Json> object(const Json& object, std::string_view key);
std::optional<Json> list(const Json& object, std::string_view key);

bool isInteger(const Json& value);

// The signed form: keys sorted by UTF-16 code units at every depth, list order kept.
Json sortedForSigning(const Json& value);
QByteArray signedForm(const Json& value);

// What a walk does with the value it was just told of.
enum class Walk { enter, skip, stop };

// Walks `value` depth first with a stack of its own, never the call stack, so a received value
// nested however deep cannot overflow it. `each(one, depth, key)` is told every value met (the
// value itself at depth 0), with its key when it stands in an object, and answers whether to
// enter it (when it is a list or an object), pass over what it holds, or stop the whole walk.
// False when the walk was stopped.
template <typename Each>
bool walk(const Json& value, Each&& each) {
    struct Level {
        Json::const_iterator at;
        Json::const_iterator end;
        bool object;
    };
    std::vector<Level> levels;
    const auto meet = [&](const Json& one, const std::string* key) {
        const Walk next = each(one, int(levels.size()), key);
        if (next == Walk::enter && one.is_structured() && !one.empty())
            levels.push_back({one.cbegin(), one.cend(), one.is_object()});
        return next != Walk::stop;
    };
    if (!meet(value, nullptr)) return false;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.at == level.end) {
            levels.pop_back();
            continue;
        }
        const auto at = level.at++;
        const bool object = level.object;
        if (!meet(*at, object ? &at.key() : nullptr)) return false;
    }
    return true;
}

// Stored files: written to "path.tmp" and renamed over `path`, so a crash leaves the old file.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
bool writeJsonFile(const QString& path, const Json& value);
// None when the file is missing or does not hold JSON.
std::optional<Json> readJsonFile(const QString& path);

}  // namespace json
}  // namespace velto
