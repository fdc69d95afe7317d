/*
 * Parses and writes JSON, reads members by key without throwing on a wrong type, and replaces
 * files through a temporary one. Parsing drives OrderedBuilder from nlohmann's SAX reader; the
 * readers then go through member(), so a missing key, a non-object and a value of the wrong type
 * all come out as nothing or as the caller's fallback. signedForm() sorts keys before dump(), and
 * the file functions join parse() and dump() to writeFileAtomically().
 */
#include "platform/src/json.h"

#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velto::json {

namespace {

// Builds the value as Json::parse does, but finds an object's keys through a hash once it has
// many: the ordered object looks each one up in order, so a frame of thousands of keys cost
// their square. A key given twice keeps its first place and its last value, as there.
class OrderedBuilder {
public:
    Json root;

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(Json::number_integer_t value) { return put(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(value); }
    bool string(Json::string_t& value) { return put(std::move(value)); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool key(Json::string_t& name) {
        Json::object_t& object = open_.back().value->get_ref<Json::object_t&>();
        std::unordered_map<std::string, size_t>& index = open_.back().index;
        constexpr size_t hashedFrom = 32;
        // The index is built once, at the key that finds 32 members already there. It holds
        // positions, not pointers, because the object's storage moves as it grows.
        if (index.empty() && object.size() >= hashedFrom)
            for (size_t i = 0; i < object.size(); ++i) index.emplace(object.begin()[std::ptrdiff_t(i)].first, i);
        std::optional<size_t> known;
        if (!index.empty()) {
            if (auto found = index.find(name); found != index.end()) known = found->second;
        } else {
            for (size_t i = 0; i < object.size() && !known; ++i)
                if (object.begin()[std::ptrdiff_t(i)].first == name) known = i;
        }
        if (known) {
            // The old value stays until the next one overwrites it: {"a":1,"b":2,"a":3} becomes
            // {"a":3,"b":2}.
            slot_ = &object.begin()[std::ptrdiff_t(*known)].second;
            return true;
        }
        // Comes before the append: size() is still the position the new member will get, and
        // `name` has not been moved from.
        if (!index.empty()) index.emplace(name, object.size());
        object.emplace_back(std::move(name), Json());
        slot_ = &object.back().second;
        return true;
    }

private:
    // `value` points into the parent's storage. It holds because the parent gains no member while
    // its child is open.
    struct Open {
        Json* value;
        std::unordered_map<std::string, size_t> index;  // for an object of many keys
    };

    // Puts a value where the parse stands: as the root, at the end of the open array, or in the
    // slot key() chose. The pointer it returns lets open() go on filling that value.
    template <typename Value>
    Json* place(Value&& value) {
        if (open_.empty()) {
            root = Json(std::forward<Value>(value));
            return &root;
        }
        Json& container = *open_.back().value;
        if (container.is_array()) {
            Json::array_t& array = container.get_ref<Json::array_t&>();
            array.emplace_back(std::forward<Value>(value));
            return &array.back();
        }
        *slot_ = Json(std::forward<Value>(value));
        return slot_;
    }
    template <typename Value>
    bool put(Value&& value) {
        place(std::forward<Value>(value));
        return true;
    }
    bool open(Json empty) {
        // place() runs before the push, so the new container lands in its parent and not in
        // itself.
        open_.push_back({place(std::move(empty)), {}});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::vector<Open> open_;
    Json* slot_ = nullptr;
};

}  // namespace

// Empty input, text after the value and a number too large for a double are errors too; a
// half-built root is then dropped.
std::optional<Json> parse(const QByteArray& bytes) {
    OrderedBuilder builder;
    if (!Json::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &builder)) return std::nullopt;
    return std::move(builder.root);
}

QByteArray dump(const Json& value) {
    // Compact, with non-ASCII text left as it is; bytes that are not valid UTF-8 become U+FFFD,
    // where the default would throw.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json fromText(const QString& text) { return Json(text.toStdString()); }

QString toText(const Json& value) {
    if (!value.is_string()) return {};
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// The pointer reaches into `value` and lasts only while that is alive and unchanged. A member that
// holds null is found, not missing.
const Json* member(const Json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

QString text(const Json& object, std::string_view key, const QString& fallback) {
    return optionalText(object, key).value_or(fallback);
}

std::optional<QString> optionalText(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return toText(*value);
}

// The parser stores 5 as unsigned and -5 as signed, so both kinds are tested. 9223372036854775807
// passes; one more does not, and neither does 5.0.
bool isInteger(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return true;
    return value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(INT64_MAX);
}

std::optional<qint64> integer(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value || !isInteger(*value)) return std::nullopt;
    return value->get<qint64>();
}

qint64 integerOr(const Json& object, std::string_view key, qint64 fallback) {
    return integer(object, key).value_or(fallback);
}

std::optional<double> number(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// Unlike isInteger, takes a fraction and cuts it toward zero: 2.9 gives 2 and -2.9 gives -2. The
// range is checked before the cast, which is undefined for a double outside it.
std::optional<qint64> wholeNumber(const Json& value) {
    if (value.is_number_unsigned()) {
        const quint64 big = value.get<quint64>();
        if (big > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(big);
    }
    if (value.is_number_integer()) return value.get<qint64>();
    if (!value.is_number_float()) return std::nullopt;
    const double whole = std::trunc(value.get<double>());
    // 2^63 is the first double past the largest qint64; -2^63 itself fits.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(whole) || whole >= limit || whole < -limit) return std::nullopt;
    return qint64(whole);
}

double numberOr(const Json& object, std::string_view key, double fallback) {
    return number(object, key).value_or(fallback);
}

bool flag(const Json& object, std::string_view key, bool fallback) {
    const Json* value = member(object, key);
    if (!value || !value->is_boolean()) return fallback;
    return value->get<bool>();
}

QStringList texts(const Json& object, std::string_view key) {
    QStringList result;
    const Json* value = member(object, key);
    if (!value || !value->is_array()) return result;
    // Entries of another type are skipped, so ["a",1,"b"] gives two texts and positions may shift.
    for (const auto& entry : *value)
        if (entry.is_string()) result.append(toText(entry));
    return result;
}

std::optional<Json> object(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value || !value->is_object()) return std::nullopt;
    return *value;
}

std::optional<Json> list(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    if (!value || !value->is_array()) return std::nullopt;
    return *value;
}

// Sorts keys at each depth but keeps array order: {"b":1,"a":[2,1]} becomes {"a":[2,1],"b":1}.
// Signer and checker must agree on this order, or the bytes differ.
Json sortedForSigning(const Json& value) {
    if (value.is_array()) {
        Json result = Json::array();
        for (const auto& entry : value) result.push_back(sortedForSigning(entry));
        return result;
    }
    if (!value.is_object()) return value;
    // Keys compare by UTF-16 code units, as QString's operator< does.
    std::vector<std::pair<QString, const Json*>> entries;
    entries.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it)
        entries.emplace_back(QString::fromStdString(it.key()), &it.value());
    // U+1F600 starts with the unit D83D and so sorts before U+FF5E, while a sort by UTF-8 bytes
    // would put it after.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Json result = Json::object();
    for (const auto& [key, entry] : entries) result[key.toStdString()] = sortedForSigning(*entry);
    return result;
}

QByteArray signedForm(const Json& value) { return dump(sortedForSigning(value)); }

bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    // Beside the target, so the rename stays within one file system.
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        debugLine(QStringLiteral("json: cannot write %1: %2").arg(temporary, file.errorString()));
        return false;
    }
    // The flush brings out a full disk before the rename, so a failed write leaves the old file as
    // it was.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        debugLine(QStringLiteral("json: cannot write %1: %2").arg(temporary, file.errorString()));
        file.close();
        QFile::remove(temporary);
        return false;
    }
    file.close();
    // std::filesystem::rename replaces the old file in one step on both systems.
    std::error_code error;
    std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
    if (error) {
        debugLine(QStringLiteral("json: cannot rename %1: %2")
                      .arg(temporary, QString::fromStdString(error.message())));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool writeJsonFile(const QString& path, const Json& value) { return writeFileAtomically(path, dump(value)); }

// A missing file and malformed JSON look the same to the caller; a file holding just null gives a
// null Json.
std::optional<Json> readJsonFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parse(file.readAll());
}

}  // namespace velto::json
