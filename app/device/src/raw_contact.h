#pragma once
// A contact as a source gives it: a vCard file's card or a cloud backup's contact. The contacts
// cache turns these into listed entries with normalised numbers.
#include "device/src/contact_info.h"
#include "toolkit_core/src/json_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace velto {

// A record value of the wrong JSON type where the reader cannot carry on without it.
class ContactTypeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct RawContact {
    QString id;  // "vcf" and an index for vCard files; backup ids for cloud contacts
    QString displayName;
    QStringList numbers;  // as written
    std::optional<QByteArray> photo;  // no source fills it on this platform; never written
    std::optional<ContactInfo> info;
    qint64 frequency = 0;

    Json toJson() const;
    // None unless an object with text "id" and "displayName". Throws ContactTypeError when
    // "numbers" is there and neither a list nor null.
    static std::optional<RawContact> fromJson(const Json& value);
};

}  // namespace velto
