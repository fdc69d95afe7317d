"""Roads to a post's options in the real program. Anna opens Settings from the profile menu,
unfolds "Posting to Your Feed" and makes her posts last 3 days with two taps; the card says so at
once, and the choice is still there when she leaves the page and comes back. And Anna posts from
her Feed tab with a place she found on the map and named; the service holds the post with that
name and the found place's position. And on her Feed tab's Zavevid list, the Chat quick action of
Ben's card opens their chat, and the line she writes there reaches Ben at the service."""


import unittest

import velto_driver
from test_live_location import walk_from
from velto_driver import (map_from, ControlNotFound, _text_of, UiTestCase, bring_to_front, call_service, choose_in_profile_menu, click,
                          go_back, log_in_to_home, make_friends, press, register_member, start_keyring,
                          type, wait_for, wait_for_starting, wait_until)

FEED_CARD = "Posting to Your Feed"
NAME_FIELD = "Name of this place (optional)"
SEARCH_FIELD = "Search an address, city or place"


def own_posts(service, member):
    return call_service(service, "/api/statuses/mine", token=member.token)["statuses"]


def card_line(window):
    """The line under the card's title, which it keeps while folded open too."""
    for node, _ in velto_driver._walk(window):
        name = velto_driver._name(node)
        if velto_driver._role(node) == "label" and name.startswith("Zavevid only · "):
            return name
    return None


def friend_card(window, member):
    """The showing card of this friend on the Zavevid list, named by their label."""
    def look():
        for node, _ in velto_driver._walk(window):
            if velto_driver._name(node).startswith((member.pin, member.handle)) and velto_driver._showing(node) \
                    and velto_driver.find(node, "push button", "Chat") is not None:
                return node
        return None
    return velto_driver._wait_until(look, "the friend's card with its quick actions", window, 45)


def open_feed_defaults(window, lasts):
    """Opens Settings and its "Posting to Your Feed" card, until its "Lasts" box (named by what it
    holds, `lasts`) shows."""
    choose_in_profile_menu(window, "Velto One Settings")
    wait_for(window, "label", "Settings")
    # The card remembers that it was left open.
    if velto_driver.find(window, "combo box", lasts) is not None:
        return
    # The page lays out its cards after it shows; a press on a fold still being built can be
    # lost, so unfold until the card's controls show.
    for _ in range(3):
        press(wait_for_starting(window, FEED_CARD))
        try:
            wait_for(window, "combo box", lasts, timeout=5)
            return
        except ControlNotFound:
            continue
    wait_for(window, "combo box", lasts)


class PostsRoadsTest(UiTestCase):
    time_limit = 200

    def test_the_feed_options_card_on_the_settings_page_keeps_the_lifetime_chosen(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, app, anna = self.member_at_home(service, "anna")

        open_feed_defaults(anna, "1 day")
        # A tap on the box opens its list, and a tap on "3 days" chooses it.
        click(wait_for(anna, "combo box", "1 day"))
        click(wait_for(app.accessible(), "list item", "3 days"))
        # Kept at once: the box and the card's line read the new lifetime.
        wait_for(anna, "combo box", "3 days")
        velto_driver.wait_until(lambda: card_line(anna) == "Zavevid only · 3 days", "the card's line with 3 days",
                                timeout=20)

        go_back(anna)
        open_feed_defaults(anna, "3 days")
        wait_for(anna, "combo box", "3 days")

    def test_a_post_with_a_place_picked_on_the_map_reaches_the_service_with_it(self):
        start_keyring(self)
        service = self.start_service()
        map_from(self, service)
        walk_from(self, 0.0)
        anna_member, app, anna = self.member_at_home(service, "anna")

        press(velto_driver.pressable(anna, "Feed"))
        press(wait_for(anna, "push button", "New post"))
        type(wait_for(anna, "text", "Title"), "Picnic")
        type(wait_for(anna, "text", "What is happening?"), "Bring a blanket.")
        press(wait_for(anna, "push button", "Pick a place"))
        use = wait_for(anna, "push button", "Use this spot")
        type(wait_for(anna, "text", SEARCH_FIELD), "Bath")
        press(wait_for(anna, "push button", "Search"))
        press(wait_for(anna, "push button", "Royal Crescent"))
        # The tap on a found place takes a moment, and a Use pressed before it would keep the start
        # fix: the member renames the place once the field reads its name.
        name = wait_for(anna, "text", NAME_FIELD)
        wait_until(lambda: _text_of(name) == "Royal Crescent", "the found place's name in the name field")
        type(name, "Our picnic")
        press(use)
        wait_for(anna, "push button", "On the Map: Our picnic")

        press(wait_for(anna, "push button", "Post"))
        # A post that shows where it is asks first; its own Post is busy meanwhile.
        wait_for(anna, "label", "Post to all of them?")
        wait_for(anna, "label", "It shows where it is, to about 10 km.")
        press(velto_driver.once_enabled(anna, "push button", "Post"))
        wait_until(lambda: own_posts(service, anna_member), "the post at the service", timeout=45)
        posted = own_posts(service, anna_member)
        self.assertEqual(len(posted), 1)
        self.assertEqual(posted[0].get("place"), "Our picnic")
        self.assertAlmostEqual(posted[0]["latitude"], 51.3868, places=3)
        self.assertAlmostEqual(posted[0]["longitude"], -2.3680, places=3)

    def test_a_friend_card_s_chat_quick_action_opens_their_chat(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = (register_member(service, name) for name in ("anna", "ben"))
        make_friends(service, anna_member, ben_member)
        app = self.start_app(service)
        anna = log_in_to_home(app, anna_member)
        bring_to_front(app)

        press(velto_driver.pressable(anna, "Feed"))
        press(wait_for(anna, "page tab", "Zavevid"))
        press(velto_driver.find(friend_card(anna, ben_member), "push button", "Chat"))
        type(wait_for(anna, "text", "Message"), "Hello from the feed")
        press(velto_driver.once_enabled(anna, "push button", "Send. Hold for more ways to send."))

        def sealed_to_ben():
            return [message for message in call_service(service, "/api/messages?after=0", token=ben_member.token)["messages"]
                    if message.get("fromUserId") == anna_member.user_id]
        wait_until(sealed_to_ben, "Anna's line reaching Ben at the service", timeout=45)


if __name__ == "__main__":
    unittest.main()
