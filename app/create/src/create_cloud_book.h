#pragma once
// What the drafts engine keeps per account in the account's kept document: the link of each
// local draft to its account copy, the account copies deleted here and not yet there, the
// account's last list of drafts only it holds, and the figures of the account's drafts space.
#include "create/src/create_cloud_link.h"
#include "create/src/create_cloud_wire.h"
#include "create/src/create_draft_info.h"
#include "platform/src/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>

namespace velto {

struct CreateCloudBook {
    std::map<QString, std::shared_ptr<CreateCloudLink>> links;
    QSet<qint64> gone;
    QList<CreateRemoteDraft> remote;
    bool heard = false;  // `remote` holds an answer of the account
    qint64 limit = 5;
    qint64 keepDays = 90;
    qint64 used = 0;
    qint64 limitBytes = 1'073'741'824;

    // Forgets the drafts of the account read last; its figures stand until a document says others.
    void forgetDrafts();
    // Takes in a kept document; entries of the wrong types are passed over.
    void read(const Json& document);
    Json toJson() const;

    // Whether one more draft in the account, beside the one of `id`, would pass its limit.
    bool overLimit(const QString& id) const;
    // Whether the account copy holds the draft's last save and every one of its files.
    bool isSaved(const CreateDraftInfo& info) const;
};

}  // namespace velto
