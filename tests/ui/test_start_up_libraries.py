"""The program signed out starts without the calls' WebRTC stack: once its welcome page shows,
none of GStreamer's WebRTC libraries, libnice, GUPnP or libsoup is mapped into it. The calls load
them with their device's module at the first call (test_call walks a call through it)."""

import os
import unittest

from velto_driver import UiTestCase, wait_for_root_screen

# The libraries that only a call needs, by the start of their file names.
CALL_LIBRARIES = ("libgstwebrtc-", "libgstsdp-", "libnice.", "libgupnp-", "libgssdp-", "libsoup-",
                  "libvelto_webrtc_gst.")


def mapped_libraries(pid):
    """The file names of the shared objects mapped into the process."""
    with open(f"/proc/{pid}/maps") as maps:
        return {os.path.basename(line.split()[-1]) for line in maps if ".so" in line}


class StartUpLibrariesTest(UiTestCase):
    def test_the_signed_out_program_maps_none_of_the_call_libraries(self):
        service = self.start_service()
        app = self.start_app(service)
        wait_for_root_screen(app.window())

        mapped = mapped_libraries(app.process.pid)
        self.assertIn("libapp.so", mapped)
        self.assertEqual(sorted(name for name in mapped if name.startswith(CALL_LIBRARIES)), [])


if __name__ == "__main__":
    unittest.main()
