#!/usr/bin/env python3
"""The Linux end of the serial module tests: one pseudo-terminal per port name, reached
through a link DIR/NAME that Wine's port mapping points at, its bytes logged for the test.

    pty_module.py DIR NAME...

DIR/log-NAME.txt gets one line per event, times in ms since the start:
    clock 0 US RAW the start on the system's monotonic clock and its raw one, in us (the
                   benchmark puts the helper's times beside the program's with them)
    d MS HEX       bytes the program wrote to the port
    plugged MS     a new pty behind the link (also at the start)
    unplugged MS   the pty closed and the link gone: the module pulled out
    holding MS     the pty no longer read, and full, so a write to it waits (until the
                   next plug)
    unheld MS      a hold that could not fill the pty within HOLD_S seconds; it reads on
    packets MS     from now on the port answers every whole packet with a good CRC as a
                   packet module does (type 0x40 | command; a ping's data echoed)
    mute MS        from now on it reads packets but answers none (a silent module)
    bytes MS       from now on it answers nothing again (a Matrix Orbital module, the start)
    sent MS HEX    bytes written towards the program (what the module sends: keys, answers)
    onclear MS     "onclear HEX" was taken: those bytes go out right before the answer to
                   the next clear packet (06), as a key pressed while the module clears
The test asks for an event by writing its name into DIR/cmd-NAME.txt, one a line; the event
line says when it happened. "send HEX" queues those bytes for the program, written as soon as
the pty takes them. Ends when DIR/stop appears or on SIGTERM.
"""
import errno
import os
import select
import signal
import sys
import time
import tty

START = time.monotonic()
START_RAW_US = time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW) // 1000
HOLD_S = 3  # the longest a hold may take to fill the pty


def crc16(data):
    """The packet protocol's CRC: reflected CCITT (0x8408), start 0xFFFF, inverted."""
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return ~crc & 0xFFFF


def packet(kind, data=b""):
    body = bytes([kind, len(data)]) + data
    crc = crc16(body)
    return body + bytes([crc & 0xFF, crc >> 8])


def ms():
    return int((time.monotonic() - START) * 1000)


class Port:
    def __init__(self, folder, name):
        self.link = os.path.join(folder, name)
        # Not NAME.log: Windows takes COM5 with any extension for the device.
        self.cmd = os.path.join(folder, "cmd-%s.txt" % name)
        self.log = open(os.path.join(folder, "log-%s.txt" % name), "a", buffering=1)
        self.master = self.slave = None
        self.reading = True
        self.mode = "bytes"
        self.pending = b""
        self.outgoing = bytearray()
        self.on_clear = b""
        self.log.write("clock 0 %d %d\n" % (int(START * 1e6), START_RAW_US))
        self.plug()

    def event(self, what):
        self.log.write("%s %d\n" % (what, ms()))

    def plug(self):
        self.master, self.slave = os.openpty()
        self.pending = b""
        # Our own hold on the slave end: reading a master whose slave nobody holds gives EIO.
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        tmp = self.link + ".new"
        if os.path.lexists(tmp):
            os.unlink(tmp)
        os.symlink(os.ttyname(self.slave), tmp)
        os.replace(tmp, self.link)
        self.reading = True
        self.event("plugged")

    def unplug(self):
        if os.path.lexists(self.link):
            os.unlink(self.link)
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None
        self.event("unplugged")

    def hold(self):
        # Fill what the pty buffers towards its master, so that the next write waits.
        self.reading = False
        # The pty moves what it took on to its other end a moment later: fill it until it
        # takes nothing more three times in a row, for at most HOLD_S.
        os.set_blocking(self.slave, False)
        quiet = 0
        until = time.monotonic() + HOLD_S
        while quiet < 3 and time.monotonic() < until:
            took = False
            try:
                while time.monotonic() < until:
                    os.write(self.slave, b"\0" * 256)
                    took = True
            except OSError as e:
                if e.errno != errno.EAGAIN:
                    raise
            quiet = 0 if took else quiet + 1
            time.sleep(0.05)
        os.set_blocking(self.slave, True)
        if quiet < 3:
            # Never full: the test waits for "holding" in vain and says so.
            self.reading = True
            self.event("unheld")
            return
        self.event("holding")

    def send(self):
        # What the module sends, as far as the pty takes it now; the rest on the next turn.
        if not self.outgoing or self.master is None:
            return
        try:
            n = os.write(self.master, bytes(self.outgoing))
        except OSError as e:
            if e.errno in (errno.EAGAIN, errno.EIO):
                return
            raise
        self.log.write("sent %d %s\n" % (ms(), bytes(self.outgoing[:n]).hex()))
        del self.outgoing[:n]

    def command(self):
        try:
            with open(self.cmd) as f:
                lines = f.read().splitlines()
            os.unlink(self.cmd)
        except FileNotFoundError:
            return
        for line in lines:
            what, _, arg = line.strip().partition(" ")
            if what == "send":
                self.outgoing += bytes.fromhex(arg)
                continue
            if what == "onclear":
                self.on_clear = bytes.fromhex(arg)
                self.event(what)
                continue
            if what in ("packets", "mute", "bytes"):
                self.mode = what
                self.pending = b""
                self.event(what)
                continue
            {"unplug": self.unplug, "plug": self.plug, "hold": self.hold}.get(what, lambda: None)()

    def answer(self, data):
        """The module's side of the packet protocol: each whole packet answered at once."""
        if self.mode == "bytes":
            return
        self.pending += data
        while len(self.pending) >= 2:
            length = self.pending[1]
            if length > 22:
                self.pending = self.pending[1:]
                continue
            if len(self.pending) < length + 4:
                return
            whole = self.pending[:length + 4]
            body, crc = whole[:-2], whole[-2] | whole[-1] << 8
            if crc16(body) != crc:
                self.pending = self.pending[1:]  # not a packet's start: on from the next byte
                continue
            self.pending = self.pending[length + 4:]
            if self.mode != "packets":
                continue
            reply = body[2:] if body[0] == 0 else b""
            if body[0] == 0x06 and self.on_clear:
                self.log.write("sent %d %s\n" % (ms(), self.on_clear.hex()))
                os.write(self.master, self.on_clear)
                self.on_clear = b""
            os.write(self.master, packet(0x40 | (body[0] & 0x3F), reply))


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    ports = [Port(folder, n) for n in names]
    stop = os.path.join(folder, "stop")
    while not os.path.exists(stop):
        for p in ports:
            p.command()
            p.send()
        readable = [p.master for p in ports if p.master is not None and p.reading]
        ready, _, _ = select.select(readable, [], [], 0.02)
        for p in ports:
            if p.master in ready:
                try:
                    data = os.read(p.master, 65536)
                except OSError as e:
                    if e.errno in (errno.EAGAIN, errno.EIO):
                        continue
                    raise
                p.log.write("d %d %s\n" % (ms(), data.hex()))
                p.answer(data)


if __name__ == "__main__":
    main()
