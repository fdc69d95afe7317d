#pragma once
// A contact as the phone's address book hands it over, for the tests to fill the cache with.
#include "device/src/raw_contact.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velto::testing_support {

inline RawContact rawContact(const QString& id, const QString& name, QStringList numbers,
                             std::optional<ContactInfo> info = std::nullopt) {
    return RawContact{id, name, std::move(numbers), std::nullopt, std::move(info), 0};
}

}  // namespace velto::testing_support
