#!/usr/bin/python3
"""A small GeoClue 2 of the tests' own, for a private system bus (private_system_bus.sh).

It speaks the part of GeoClue that Qt Positioning's geoclue2 plugin uses: the manager's
GetClient and AvailableAccuracyLevel, a client's properties, Start and Stop, and
LocationUpdated with location objects. What it answers is set by the test through its control
interface, org.velto.FakeGeoClue on "/":
  Send(latitude, longitude, accuracy, speed, seconds since 1970)  a new position, given to
      every started client and to clients started later
  Refuse(bool)  Start answers AccessDenied, as when GeoClue's agent says no
  Level(uint)   the manager's AvailableAccuracyLevel (0: location is off; 8: exact)
  Answered()    how many Starts have been answered in full: refused, or started and the
                client's empty location read, or started and the position read to its end
  Quit()        leaves the bus, as a GeoClue that stops
It prints "ready" once it owns org.freedesktop.GeoClue2.
"""
import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = 'org.freedesktop.GeoClue2'
PROPERTIES = 'org.freedesktop.DBus.Properties'


class Properties(dbus.service.Object):
    """An object whose one interface's properties are read and written through D-Bus."""

    def __init__(self, bus, path, interface, values):
        super().__init__(bus, path)
        self.interface = interface
        self.values = values

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        if interface != self.interface or name not in self.values:
            raise dbus.exceptions.DBusException(
                name, name='org.freedesktop.DBus.Error.UnknownProperty')
        return self.values[name]

    @dbus.service.method(PROPERTIES, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return dbus.Dictionary(self.values if interface == self.interface else {}, signature='sv')

    @dbus.service.method(PROPERTIES, in_signature='ssv')
    def Set(self, interface, name, value):
        if interface == self.interface:
            self.values[name] = value


class Location(Properties):
    def __init__(self, bus, path, service, latitude, longitude, accuracy, speed, seconds):
        self.service = service
        super().__init__(bus, path, NAME + '.Location', {
            'Latitude': dbus.Double(latitude),
            'Longitude': dbus.Double(longitude),
            'Accuracy': dbus.Double(accuracy),
            'Altitude': dbus.Double(-1.7976931348623157e308),
            'Speed': dbus.Double(speed),
            'Heading': dbus.Double(-1),
            'Description': dbus.String(''),
            'Timestamp': dbus.Struct((dbus.UInt64(int(seconds)), dbus.UInt64(0)), signature='tt'),
        })

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        # Qt reads the heading last.
        if name == 'Heading':
            self.service.answered += 1
        return Properties.Get(self, interface, name)


class Client(Properties):
    def __init__(self, bus, path, service):
        super().__init__(bus, path, NAME + '.Client', {
            'Location': dbus.ObjectPath('/'),
            'DistanceThreshold': dbus.UInt32(0),
            'TimeThreshold': dbus.UInt32(0),
            'DesktopId': dbus.String(''),
            'RequestedAccuracyLevel': dbus.UInt32(0),
            'Active': dbus.Boolean(False),
        })
        self.service = service

    @dbus.service.method(NAME + '.Client')
    def Start(self):
        if self.service.refuse:
            self.service.answered += 1
            raise dbus.exceptions.DBusException(
                'the agent refused', name='org.freedesktop.DBus.Error.AccessDenied')
        self.values['Active'] = dbus.Boolean(True)
        if self.service.location:
            self.values['Location'] = self.service.location

    @dbus.service.method(PROPERTIES, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        # Qt reads the client's location once Start has answered; "/" leaves nothing more to read.
        if name == 'Location' and self.values['Location'] == '/':
            self.service.answered += 1
        return Properties.Get(self, interface, name)

    @dbus.service.method(NAME + '.Client')
    def Stop(self):
        self.values['Active'] = dbus.Boolean(False)

    @dbus.service.signal(NAME + '.Client', signature='oo')
    def LocationUpdated(self, old, new):
        pass

    def move(self, path):
        if not self.values['Active']:
            return
        old = self.values['Location']
        self.values['Location'] = path
        self.LocationUpdated(old, path)


class Manager(Properties):
    def __init__(self, bus, service):
        super().__init__(bus, '/org/freedesktop/GeoClue2/Manager', NAME + '.Manager', {
            'InUse': dbus.Boolean(False),
            'AvailableAccuracyLevel': dbus.UInt32(8),
        })
        self.service = service

    @dbus.service.method(NAME + '.Manager', out_signature='o')
    def GetClient(self):
        return self.service.new_client()

    @dbus.service.method(NAME + '.Manager', out_signature='o')
    def CreateClient(self):
        return self.service.new_client()

    @dbus.service.method(NAME + '.Manager', in_signature='o')
    def DeleteClient(self, path):
        self.service.clients.pop(str(path), None)


class Service(dbus.service.Object):
    def __init__(self, bus, loop):
        super().__init__(bus, '/')
        self.bus = bus
        self.loop = loop
        self.refuse = False
        self.answered = 0
        self.location = None
        self.clients = {}
        self.count = 0
        self.manager = Manager(bus, self)

    def new_client(self):
        self.count += 1
        path = dbus.ObjectPath('/org/freedesktop/GeoClue2/Client/%d' % self.count)
        self.clients[str(path)] = Client(self.bus, path, self)
        return path

    @dbus.service.method('org.velto.FakeGeoClue', in_signature='ddddt')
    def Send(self, latitude, longitude, accuracy, speed, seconds):
        self.count += 1
        path = dbus.ObjectPath('/org/freedesktop/GeoClue2/Location/%d' % self.count)
        Location(self.bus, path, self, latitude, longitude, accuracy, speed, seconds)
        self.location = path
        for client in list(self.clients.values()):
            client.move(path)

    @dbus.service.method('org.velto.FakeGeoClue', in_signature='b')
    def Refuse(self, refuse):
        self.refuse = bool(refuse)

    @dbus.service.method('org.velto.FakeGeoClue', in_signature='u')
    def Level(self, level):
        self.manager.values['AvailableAccuracyLevel'] = dbus.UInt32(level)

    @dbus.service.method('org.velto.FakeGeoClue', out_signature='u')
    def Answered(self):
        return dbus.UInt32(self.answered)

    @dbus.service.method('org.velto.FakeGeoClue')
    def Quit(self):
        GLib.idle_add(self.loop.quit)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    loop = GLib.MainLoop()
    Service(bus, loop)
    bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    print('ready', flush=True)
    loop.run()


if __name__ == '__main__':
    main()
