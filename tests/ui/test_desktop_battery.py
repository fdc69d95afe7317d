"""The computer's battery, from the desktop's UPower, reaching a friend: Ben's program runs on
the test's own system bus, where python-dbusmock's UPower says the battery is at 64 % and
discharging. Ben shares his battery with his friend Anna; once his program is at its home, the
friends list Anna's client reads shows 64 %, and when UPower's level drops to 41 % the list shows
that within seconds, with no wait for the five-minute report."""

import os
import subprocess
import unittest

from velto_driver import (UiTestCase, call_service, log_in_to_home, make_friends, register_member, start_keyring,
                          wait_until)

DISCHARGING = 2


class MockUPower:
    """python-dbusmock's UPower template on the private system bus, with a display device."""

    def __init__(self):
        import dbus
        self.process = subprocess.Popen(["/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "upower"],
                                        stdout=subprocess.DEVNULL)
        bus = dbus.SystemBus()
        wait_until(lambda: bus.name_has_owner("org.freedesktop.UPower"), "the mock UPower on the bus")
        self.mock = dbus.Interface(bus.get_object("org.freedesktop.UPower", "/org/freedesktop/UPower"),
                                   "org.freedesktop.DBus.Mock")

    def display(self, state, percentage):
        import dbus
        self.mock.SetupDisplayDevice(dbus.UInt32(2), dbus.UInt32(state), dbus.Double(percentage), dbus.Double(50.0),
                                     dbus.Double(100.0), dbus.Double(10.0), dbus.Int64(3600), dbus.Int64(0), True,
                                     "battery", dbus.UInt32(1))

    def level(self, percentage):
        import dbus
        self.mock.SetDeviceProperties(dbus.ObjectPath("/org/freedesktop/UPower/devices/DisplayDevice"),
                                      {"Percentage": dbus.Double(percentage, variant_level=1)})

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def shared_battery(service, reader, sharer):
    """The battery of `sharer` as the friends list of `reader` carries it, or None."""
    for friend in call_service(service, "/api/zavevid", token=reader.token)["zavevid"]:
        if friend.get("userId") == sharer.user_id:
            return friend.get("battery")
    return None


def wait_for_percent(service, reader, sharer, percent, timeout):
    def shown():
        battery = shared_battery(service, reader, sharer)
        return battery if battery and battery.get("percent") == percent else None
    return wait_until(shown, f"the friends list showing {percent} %", timeout,
                      lambda: f"it shows {shared_battery(service, reader, sharer)}")


class DesktopBatteryTest(UiTestCase):
    time_limit = 180

    def setUp(self):
        super().setUp()
        if not os.environ.get("VELTO_PRIVATE_SYSTEM_BUS"):
            self.skipTest("runs under private_system_bus.sh")
        self.upower = MockUPower()
        self.addCleanup(self.upower.stop)
        self.upower.display(DISCHARGING, 64.0)

    def test_a_upower_level_change_reaches_the_friend_at_once(self):
        start_keyring(self)
        service = self.start_service()
        anna, ben = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna, ben)
        call_service(service, "/api/battery/shares", {"userId": anna.user_id, "share": True, "charging": True},
                     token=ben.token, method="PUT")
        log_in_to_home(self.start_app(service), ben)

        first = wait_for_percent(service, anna, ben, 64, timeout=30)
        self.assertFalse(first.get("charging"), first)
        self.upower.level(41.0)
        wait_for_percent(service, anna, ben, 41, timeout=15)


if __name__ == "__main__":
    unittest.main()
