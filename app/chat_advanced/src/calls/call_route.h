#pragma once
// How a connected call runs: straight between the devices, or through a relay server.
namespace velto {

enum class CallRoute { direct, server };

}  // namespace velto
