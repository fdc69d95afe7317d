#pragma once
// The posts service of PostsTest with a shown navigator window over it and a probe of that
// window, for the tests of the posts' screens.
#include "navigator_window.h"
#include "screen_probe.h"
#include "services/posts_fixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace velto::testing_support {

class PostScreenTest : public PostsTest {
protected:
    void SetUp() override {
        PostsTest::SetUp();
        posts = makePosts();
        window = std::make_unique<NavigatorWindow>();
        probe = std::make_unique<ScreenProbe>(&window->window);
    }
    // Fixtures that end services of their own after the window may reset it first.
    void TearDown() override {
        if (window) window->closePages();
        probe.reset();
        window.reset();
        PostsTest::TearDown();
    }

    // Robin's own post, as the service lists it.
    Broadcast ownPost(Json fields = Json::object()) {
        post(robinId, 5, std::move(fields));
        finish(posts->refresh());
        EXPECT_EQ(posts->mine().size(), 1);
        return posts->mine().value(0);
    }

    std::unique_ptr<NavigatorWindow> window;
    std::unique_ptr<ScreenProbe> probe;
};

}  // namespace velto::testing_support
