#!/usr/bin/python3
"""A label printer on python-dbusmock's bluez5 mock: an adapter, the printer as a device in
range, and its GATT objects (the data service with its write and notify characteristics, and
Device Information). Run against the bus the mock is on:

    bluez_printer.py setup            adds the adapter, the printer and its GATT objects
    bluez_printer.py writes           prints each WriteValue the printer took: hex bytes, type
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


def service(path, uuid):
    mock('/').AddObject(path, 'org.bluez.GattService1', {
        'UUID': dbus.String(uuid), 'Primary': dbus.Boolean(True), 'Device': dbus.ObjectPath(DEVICE)}, [])


def setup():
    bluez = dbus.Interface(BUS.get_object('org.bluez', '/'), 'org.bluez.Mock')
    bluez.AddAdapter('hci0', 'corvane-test')
    bluez.AddDevice('hci0', '00:11:22:33:44:55', 'ZQ610')
    service(DATA, '38eb4a80-c570-11e3-9507-0002a5d5c51b')
    characteristic(WRITE, DATA, '38eb4a82-c570-11e3-9507-0002a5d5c51b', ['write', 'write-without-response'])
    characteristic(NOTIFY, DATA, '38eb4a81-c570-11e3-9507-0002a5d5c51b', ['notify'])
    service(DIS, '0000180a-0000-1000-8000-00805f9b34fb')
    for number, (uuid, value) in enumerate([('2a24', b'ZQ610'), ('2a25', b'XXZQ1234'), ('2a29', b'Zebra')]):
        characteristic('%s/char%04x' % (DIS, 0x21 + number), DIS, '0000%s-0000-1000-8000-00805f9b34fb' % uuid,
                       ['read'], value)
    mock(DEVICE).UpdateProperties('org.bluez.Device1', {'RSSI': dbus.Int16(-55)})


def writes():
    for _, args in mock(WRITE).GetMethodCalls('WriteValue'):
        print(bytes(args[0]).hex(), str(args[1].get('type', '')))


def notify(hexbytes):
    mock(NOTIFY).UpdateProperties(CHAR, {'Value': dbus.Array([dbus.Byte(b) for b in bytes.fromhex(hexbytes)],
                                                              signature='y')})


if __name__ == '__main__':
    {'setup': setup, 'writes': writes, 'notify': lambda: notify(sys.argv[2])}[sys.argv[1]]()
