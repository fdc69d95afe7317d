#pragma once
// The session frames' JSON text, written and read in bulk: a frame may carry a text of hundreds
// of kilobytes, which the JSON library writes and reads one character at a time. The text is
// byte for byte what json::dump writes, and reading gives what json::parse gives; whatever the
// quick reader does not know for certain (escapes of code points, fractions, exponents, repeated
// keys, deep nesting, errors) is left to the library.
#include "toolkit_core/src/json_value.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace velto::wireText {

// Appends the compact text of `value` to `out`.
void write(std::string& out, const Json& value);
// The same for one string, quoted.
void writeString(std::string& out, const std::string& text);
// None for anything that is not valid JSON.
std::optional<Json> read(QByteArrayView bytes);

// A digest or labels frame as this system writes it, its keys "t", "from" and "hashes" or
// "labels" in that order, nothing between, no text with an escape, the digests and the labels'
// keys plain ASCII and those keys in rising order, the sender and the names well-formed UTF-8:
// read straight into its texts. None for any other text, which read() then reads as JSON.
struct FrameTexts {
    bool digest = false;
    std::string from;
    QStringList hashes;
    QMap<QString, QString> labels;
};
std::optional<FrameTexts> readTexts(QByteArrayView bytes);
// Appends ',"hashes":[…]' or ',"labels":{…}' as the frame makers write them.
void writeTexts(std::string& out, bool digest, const QStringList& hashes, const QMap<QString, QString>& labels);

}  // namespace velto::wireText
