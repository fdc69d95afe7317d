/*
 * Answers each address book write with a fixed outcome: adding and deleting a contact finish with
 * false, while a delete from one place packs its arguments and then fails inside placeCall.
 */
#include "contacts_write/src/contacts_writer.h"

#include "platform/src/json.h"

namespace velto {

QCoro::Task<bool> ContactsWriter::addContact(std::optional<ContactInfo>, std::optional<ContactAccountRef>, QString,
                                             QStringList) const {
    co_return false;
}

QCoro::Task<bool> ContactsWriter::deleteContact(QString) const { co_return false; }

QCoro::Task<> ContactAccountWrites::deleteFrom(ContactAccountRef place, QStringList contactIds) {
    Json arguments = Json::object();
    arguments["type"] = json::fromText(place.type);
    arguments["name"] = json::fromText(place.name);
    arguments["contactIds"] = Json::array();
    for (const QString& id : contactIds) arguments["contactIds"].push_back(json::fromText(id));
    auto calling = placeCall(QStringLiteral("deleteFromAccount"), std::move(arguments));
    co_await calling;
}

QCoro::Task<> ContactAccountWrites::placeCall(QString, Json) {
    // The co_return below makes this a coroutine, so the exception is held in the task and comes
    // out at the caller's co_await, not at the call.
    throw ContactPlaceException(ContactPlaceException::onlyAndroid);
    co_return;
}

}  // namespace velto
