#include "chat_advanced/src/addons/velto_share_in.h"
namespace velto {
void VeltoShareIn::installSendShared() {}
}  // namespace velto
