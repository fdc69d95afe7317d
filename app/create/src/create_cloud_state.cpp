/*
 * Builds the sentence shown when the account holds no more drafts.
 */
#include "create/src/create_cloud_state.h"

namespace velto {

QString createFullWords(int limit) {
    return QStringLiteral("You can keep ") + QString::number(limit) + QStringLiteral(" drafts. Delete one to start another.");
}

}  // namespace velto
