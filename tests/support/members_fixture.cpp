#include "members_fixture.h"

namespace velto {

void MembersFixture::SetUp() { ASSERT_TRUE(service.start()) << "the test service program did not start"; }

std::unique_ptr<DeviceDriver> MembersFixture::device() { return std::make_unique<DeviceDriver>(service.baseUrl()); }

std::unique_ptr<DeviceDriver> MembersFixture::device(const QString& home) {
    return std::make_unique<DeviceDriver>(service.baseUrl(), home);
}

std::unique_ptr<DeviceDriver> MembersFixture::member(const QString& handle, Joined joined) {
    auto member = device();
    const bool signedUp = member->signUp(handle).userId > 0 && member->keys().hasAccountKeys;
    const bool joinedFully = signedUp && (joined == Joined::signedUp || (member->chatStart() && member->chatSocketOpens()));
    if (joinedFully) return member;
    ADD_FAILURE() << handle.toStdString() << " did not join\n" << member->log();
    return nullptr;
}

}  // namespace velto
