#!/usr/bin/python3
"""A label printer on python-dbusmock's bluez5 mock: an adapter, the printer as a device in
range, and, once its services resolve, its GATT objects (the data service with its write and
notify characteristics, and Device Information). As BlueZ does, the write characteristic answers
a write only after a moment and refuses another write while one is pending
(org.bluez.Error.InProgress). Run against the bus the mock is on:

    bluez_printer.py setup            adds the adapter and the printer, its services unresolved
    bluez_printer.py resolve          adds the GATT objects and sets ServicesResolved
    bluez_printer.py writes           prints each WriteValue the printer took: hex bytes, type
    bluez_printer.py refused          prints how many writes were refused as overlapping
    bluez_printer.py notify HEX       the printer sends HEX on its notify characteristic
"""
import sys

import dbus

BUS = dbus.SystemBus()
ADAPTER = '/org/bluez/hci0'
DEVICE = ADAPTER + '/dev_00_11_22_33_44_55'
DATA = DEVICE + '/service0010'
WRITE = DATA + '/char0011'
NOTIFY = DATA + '/char0013'
DIS = DEVICE + '/service0020'
MOCK = 'org.freedesktop.DBus.Mock'
CHAR = 'org.bluez.GattCharacteristic1'


def mock(path):
    return dbus.Interface(BUS.get_object('org.bluez', path), MOCK)


def characteristic(path, service, uuid, flags, value=b''):
    methods = [
        ('ReadValue', 'a{sv}', 'ay', "ret = self.Get('%s', 'Value')" % CHAR),
        ('WriteValue', 'aya{sv}', '', ''),
        ('StartNotify', '', '', "self.UpdateProperties('%s', {'Notifying': dbus.Boolean(True)})" % CHAR),
        ('StopNotify', '', '', "self.UpdateProperties('%s', {'Notifying': dbus.Boolean(False)})" % CHAR),
    ]
    mock('/').AddObject(path, CHAR, {
        'UUID': dbus.String(uuid),
        'Service': dbus.ObjectPath(service),
        'Flags': dbus.Array(flags, signature='s'),
        'Value': dbus.Array([dbus.Byte(b) for b in value], signature='y'),
        'Notifying': dbus.Boolean(False),
        'MTU': dbus.UInt16(23),
    }, methods)


# Installed into the mock: WriteValue answers after 20 ms and refuses a write meanwhile.
PENDING_WRITES = """
def write(obj, value, options, ok, err):
    from gi.repository import GLib
    if getattr(obj, 'writing', False):
        obj.call_log.append((0, 'RefusedWrite', [value, options]))
        err(dbus.exceptions.DBusException('Operation already in progress', name='org.bluez.Error.InProgress'))
        return
    obj.writing = True
    obj.call_log.append((0, 'WriteValue', [value, options]))
    def answer():
        obj.writing = False
        ok()
        return False
    GLib.timeout_add(20, answer)
entry = self.methods['%(char)s']['WriteValue']
method = dbus.service.method('%(char)s', in_signature='aya{sv}', out_signature='', async_callbacks=('ok', 'err'))(write)
self.methods['%(char)s']['WriteValue'] = (entry[0], entry[1], entry[2], method)
""" % {'char': CHAR}


def service(path, uuid):
    mock('/').AddObject(path, 'org.bluez.GattService1', {
        'UUID': dbus.String(uuid), 'Primary': dbus.Boolean(True), 'Device': dbus.ObjectPath(DEVICE)}, [])


def setup():
    bluez = dbus.Interface(BUS.get_object('org.bluez', '/'), 'org.bluez.Mock')
    bluez.AddAdapter('hci0', 'corvane-test')
    bluez.AddDevice('hci0', '00:11:22:33:44:55', 'ZQ610')
    mock(DEVICE).UpdateProperties('org.bluez.Device1', {'RSSI': dbus.Int16(-55)})


def resolve():
    service(DATA, '38eb4a80-c570-11e3-9507-0002a5d5c51b')
    characteristic(WRITE, DATA, '38eb4a82-c570-11e3-9507-0002a5d5c51b', ['write', 'write-without-response'])
    characteristic(NOTIFY, DATA, '38eb4a81-c570-11e3-9507-0002a5d5c51b', ['notify'])
    service(DIS, '0000180a-0000-1000-8000-00805f9b34fb')
    for number, (uuid, value) in enumerate([('2a24', b'ZQ610'), ('2a25', b'XXZQ1234'), ('2a29', b'Zebra')]):
        characteristic('%s/char%04x' % (DIS, 0x21 + number), DIS, '0000%s-0000-1000-8000-00805f9b34fb' % uuid,
                       ['read'], value)
    mock(WRITE).AddMethod(CHAR, 'PendWrites', '', '', PENDING_WRITES)
    dbus.Interface(BUS.get_object('org.bluez', WRITE), CHAR).PendWrites()
    mock(DEVICE).UpdateProperties('org.bluez.Device1', {'ServicesResolved': dbus.Boolean(True)})


def writes():
    for _, args in mock(WRITE).GetMethodCalls('WriteValue'):
        print(bytes(args[0]).hex(), str(args[1].get('type', '')))


def refused():
    print(len(mock(WRITE).GetMethodCalls('RefusedWrite')))


def notify(hexbytes):
    mock(NOTIFY).UpdateProperties(CHAR, {'Value': dbus.Array([dbus.Byte(b) for b in bytes.fromhex(hexbytes)],
                                                              signature='y')})


if __name__ == '__main__':
    {'setup': setup, 'resolve': resolve, 'writes': writes, 'refused': refused,
     'notify': lambda: notify(sys.argv[2])}[sys.argv[1]]()
