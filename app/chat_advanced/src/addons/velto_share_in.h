#pragma once
#include <QString>
namespace velto {
class VeltoShareIn {
public:
    static void installSendShared();
};
}  // namespace velto
