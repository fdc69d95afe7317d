/*
 * Moves the account's state between memory and a JSON document, and answers from it whether a
 * draft is fully saved and whether another fits. Reading adds to what is already held, so
 * forgetDrafts has to come first when the account changes.
 */
#include "create/src/create_cloud_book.h"

#include <algorithm>

namespace velto {

namespace {

// A figure of the kept document: none when absent or not a number.
std::optional<qint64> figure(const Json& document, std::string_view key) {
    // A number that wholeNumber gives nothing for is cut toward zero.
    const Json* value = json::member(document, key);
    if (!value || !value->is_number()) return std::nullopt;
    return json::wholeNumber(*value).value_or(qint64(value->get<double>()));
}

}  // namespace

void CreateCloudBook::forgetDrafts() {
    links.clear();
    gone.clear();
    remote.clear();
    heard = false;
}

void CreateCloudBook::read(const Json& document) {
    if (const Json* kept = json::member(document, "links"); kept && kept->is_object())
        for (auto it = kept->begin(); it != kept->end(); ++it)
            links[QString::fromStdString(it.key())] = std::make_shared<CreateCloudLink>(CreateCloudLink::fromJson(it.value()));
    if (const Json* kept = json::member(document, "gone"); kept && kept->is_array())
        for (const Json& item : *kept)
            if (const auto id = createWire::lenientInt(&item)) gone.insert(*id);
    if (const Json* kept = json::member(document, "remote"); kept && kept->is_array()) {
        for (const Json& item : *kept)
            if (auto draft = CreateRemoteDraft::fromJson(item)) remote << *draft;
        // An empty array counts as an answer too; only a document without the list leaves `heard`
        // as it was.
        heard = true;
    }
    // A missing figure keeps the value already held, at first the default, such as 5 for `limit`.
    limit = figure(document, "limit").value_or(limit);
    keepDays = figure(document, "keepDays").value_or(keepDays);
    used = figure(document, "used").value_or(used);
    limitBytes = figure(document, "limitBytes").value_or(limitBytes);
}

Json CreateCloudBook::toJson() const {
    Json kept = Json::object();
    for (const auto& [id, link] : links) kept[id.toStdString()] = link->toJson();
    QList<qint64> goneIds(gone.begin(), gone.end());
    std::sort(goneIds.begin(), goneIds.end());
    Json goneList = Json::array();
    for (const qint64 id : goneIds) goneList.push_back(id);
    Json document{{"links", kept}, {"gone", goneList}};
    // Left out until heard, so that reading the document back doesn't turn "not known yet" into
    // "no drafts".
    if (heard) {
        Json list = Json::array();
        for (const CreateRemoteDraft& draft : remote) list.push_back(draft.toJson());
        document["remote"] = list;
    }
    document["limit"] = limit;
    document["keepDays"] = keepDays;
    document["used"] = used;
    document["limitBytes"] = limitBytes;
    return document;
}

bool CreateCloudBook::overLimit(const QString& id) const {
    if (!heard) return false;
    const auto others =
        std::count_if(links.begin(), links.end(), [&](const auto& entry) { return entry.first != id && entry.second->server; });
    // With a limit of 5, three other linked drafts and two remote ones give 5 >= 5, so one more
    // would pass it. The draft's own copy is not counted, as pushing it again takes no new place.
    return qint64(others) + remote.size() >= limit;
}

bool CreateCloudBook::isSaved(const CreateDraftInfo& info) const {
    const auto found = links.find(info.id);
    if (found == links.end()) return false;
    const CreateCloudLink& link = *found->second;
    // A draft with no hashes passes the file check, so its save time and link alone decide.
    return link.server && !link.conflict && link.synced == syncedTimeOf(info.changed) &&
           std::all_of(link.hashes.begin(), link.hashes.end(), [&](const QString& hash) { return link.sent.contains(hash); });
}

}  // namespace velto
