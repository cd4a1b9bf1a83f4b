#!/usr/bin/env python3
"""Crowds for the stand-in laboratory server, measured from one client process on loopback.

Starts corvane-labserver (a Release build is what the figures in labserver/README.md are of)
on a free loopback port with its upload folder under a private temporary folder, runs one
crowd against it, and prints what every client got, how long the probes waited, and the
server's resident memory (VmRSS from /proc, sampled every 50 ms) at its peak.

  tools/labserver-crowd.py uploads [--count 1000] [--size-mb 1]   concurrent uploads through
                                                                   storemessage, with probes
  tools/labserver-crowd.py slow [--count 150]                      clients that trickle a byte
                                                                   every 100 ms, with probes
  tools/labserver-crowd.py memory [--count 100] [--size-mb 10]     concurrent uploads, for the
                                                                   server's peak memory
  --rate-mb R sends each upload at most R MB/s, so that all of them are in flight at once.

Probes: a GET / on a fresh connection every 0.5 s while the crowd lasts. Every count and
wait is bounded (--seconds, default 120); only 127.0.0.1 is ever connected to.
"""

import argparse
import asyncio
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HOST = "127.0.0.1"
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Server:
    """corvane-labserver as a process of its own, and its peak resident memory."""

    def __init__(self, binary, folder):
        env = dict(os.environ, TMPDIR=folder)
        self.process = subprocess.Popen(
            [binary, "--port", "0", "--data", os.path.join(SOURCE, "labserver", "data"),
             "--log", os.path.join(folder, "requests.log")],
            stdout=subprocess.PIPE, env=env, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not match:
            self.process.kill()
            raise SystemExit(f"the server did not start: {line!r}")
        self.port = int(match.group(1))
        self.idle_kb = rss_kb(self.process.pid)
        self.peak_kb = self.idle_kb
        self.sampling = threading.Event()
        self.sampler = threading.Thread(target=self.sample, daemon=True)
        self.sampler.start()

    def sample(self):
        while not self.sampling.wait(0.05):
            self.peak_kb = max(self.peak_kb, rss_kb(self.process.pid))

    def stop(self):
        self.sampling.set()
        self.sampler.join()
        self.after_kb = rss_kb(self.process.pid)
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()


async def read_reply(reader, timeout):
    """The status of one HTTP reply, read whole; 'reset', 'unanswered' or 'timeout' else."""
    try:
        head = await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout)
    except asyncio.IncompleteReadError as error:
        return "unanswered" if not error.partial else "cut"
    except ConnectionError:  # reset, or a broken pipe while sending
        return "reset"
    except asyncio.TimeoutError:
        return "timeout"
    status = int(head.split(b" ", 2)[1])
    length = re.search(rb"\r\nContent-Length: *(\d+)", head, re.I)
    try:
        if length:
            await asyncio.wait_for(reader.readexactly(int(length.group(1))), timeout)
    except (asyncio.IncompleteReadError, ConnectionError, asyncio.TimeoutError):
        return "cut"
    return status


def upload_request(port, size, number):
    boundary = f"crowd{number:06d}"
    fields = [("tech_id", "101"), ("receiver_id", "1"), ("subject", f"crowd {number}"), ("message", "m")]
    head = b"".join(
        f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n{value}\r\n'.encode()
        for name, value in fields)
    head += (f'--{boundary}\r\nContent-Disposition: form-data; name="image"; filename="scan{number}.jpg"\r\n'
             f"Content-Type: image/jpeg\r\n\r\n").encode()
    tail = f"\r\n--{boundary}--\r\n".encode()
    length = len(head) + size + len(tail)
    request = (f"POST /api/tavu/storemessage HTTP/1.1\r\nHost: {HOST}:{port}\r\n"
               f"Content-Type: multipart/form-data; boundary={boundary}\r\nContent-Length: {length}\r\n"
               f"Connection: close\r\n\r\n").encode()
    return request + head, tail


async def upload(port, size, number, chunk, timeout, rate):
    """One upload on a connection of its own: its reply is read while the body is still sent,
    so a refusal that comes early is seen."""
    try:
        reader, writer = await asyncio.wait_for(asyncio.open_connection(HOST, port), timeout)
    except (OSError, asyncio.TimeoutError):
        return "no connection"
    head, tail = upload_request(port, size, number)
    reply = asyncio.ensure_future(read_reply(reader, timeout))

    async def send():
        writer.write(head)
        sent = 0
        while sent < size and not reply.done():
            piece = min(len(chunk), size - sent)
            writer.write(chunk[:piece])
            sent += piece
            await writer.drain()
            if rate:
                await asyncio.sleep(piece / rate)
        if not reply.done():
            writer.write(tail)
            await writer.drain()

    try:
        await asyncio.wait_for(send(), timeout)
    except ConnectionError:
        pass  # the reply, if any, says what happened
    except asyncio.TimeoutError:
        pass
    result = await reply
    writer.close()
    return result


async def trickle(port, until):
    """A client that sends a request's head a byte every 100 ms, and comes back when cut off."""
    request = b"POST /api/tavu/checklogin HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + b"x" * 4000
    cut = 0
    while time.monotonic() < until:
        try:
            reader, writer = await asyncio.open_connection(HOST, port)
        except OSError:
            await asyncio.sleep(0.1)
            continue
        try:
            for byte in request:
                if time.monotonic() >= until or reader.at_eof():
                    break
                writer.write(bytes([byte]))
                await writer.drain()
                await asyncio.sleep(0.1)
        except ConnectionError:
            pass
        cut += 0 if time.monotonic() >= until else 1
        writer.close()
    return cut


def probe(port, timeout):
    """GET / on a fresh connection: its status and how long the whole reply took."""
    started = time.monotonic()
    try:
        with socket.create_connection((HOST, port), timeout=timeout) as connection:
            connection.sendall(f"GET / HTTP/1.1\r\nHost: {HOST}:{port}\r\nConnection: close\r\n\r\n".encode())
            received = b""
            while True:
                piece = connection.recv(65536)
                if not piece:
                    break
                received += piece
    except ConnectionError:
        return "reset", time.monotonic() - started
    except OSError:
        return "unanswered", time.monotonic() - started
    status = int(received.split(b" ", 2)[1]) if received.startswith(b"HTTP/1.1 ") else "unanswered"
    return status, time.monotonic() - started


class Probes(threading.Thread):
    """A probe every 0.5 s from a thread of its own, so the crowd's own event loop, however
    busy, does not delay them."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port = port
        self.done = threading.Event()
        self.results = []

    def run(self):
        while not self.done.is_set():
            started = time.monotonic()
            self.results.append(probe(self.port, 5))
            self.done.wait(max(0.0, 0.5 - (time.monotonic() - started)))


def tally(results):
    counts = {}
    for result in results:
        counts[result] = counts.get(result, 0) + 1
    return ", ".join(f"{key}: {value}" for key, value in sorted(counts.items(), key=lambda kv: str(kv[0])))


async def run(args, server):
    probes = Probes(server.port)
    probes.start()
    started = time.monotonic()
    if args.crowd == "slow":
        until = started + args.slow_seconds
        cuts = await asyncio.gather(*(trickle(server.port, until) for _ in range(args.count)))
        crowd = f"{args.count} trickling clients for {args.slow_seconds} s, cut off and back {sum(cuts)} times"
    else:
        size = args.size_mb * 1024 * 1024
        chunk = os.urandom(64 * 1024)
        rate = args.rate_mb * 1024 * 1024
        uploads = [upload(server.port, size, n, chunk, args.seconds, rate) for n in range(args.count)]
        replies = await asyncio.wait_for(asyncio.gather(*uploads), args.seconds + 30)
        paced = f" at {args.rate_mb} MB/s each" if rate else ""
        crowd = f"{args.count} uploads of {args.size_mb} MB{paced}: {tally(replies)}"
    elapsed = time.monotonic() - started
    probes.done.set()
    probes.join()
    waits = [wait for _, wait in probes.results]
    print(crowd)
    print(f"  over {elapsed:.1f} s")
    if waits:
        print(f"probes: {len(waits)} ({tally(status for status, _ in probes.results)}), "
              f"wait median {statistics.median(waits) * 1000:.0f} ms, longest {max(waits) * 1000:.0f} ms, "
              f"over a second: {sum(1 for w in waits if w > 1.0)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("crowd", choices=["uploads", "slow", "memory"])
    parser.add_argument("--server", default=os.path.join(SOURCE, "build-rel", "labserver", "corvane-labserver"))
    parser.add_argument("--count", type=int)
    parser.add_argument("--size-mb", type=int)
    parser.add_argument("--rate-mb", type=float, default=0, help="each upload sent at most this fast (MB/s)")
    parser.add_argument("--seconds", type=int, default=120, help="the longest any upload may take")
    parser.add_argument("--slow-seconds", type=int, default=15, help="how long the slow clients trickle")
    args = parser.parse_args()
    defaults = {"uploads": (1000, 1), "slow": (150, 0), "memory": (100, 10)}
    args.count = args.count or defaults[args.crowd][0]
    args.size_mb = args.size_mb or defaults[args.crowd][1]
    if not 0 < args.count <= 2000 or not 0 <= args.size_mb <= 25 or not 0 < args.seconds <= 600:
        raise SystemExit("--count up to 2000, --size-mb up to 25, --seconds up to 600")
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    with tempfile.TemporaryDirectory(prefix="labserver-crowd-") as folder:
        server = Server(args.server, folder)
        try:
            asyncio.run(run(args, server))
        finally:
            server.stop()
        print(f"server resident memory: {server.idle_kb / 1024:.0f} MB idle, {server.peak_kb / 1024:.0f} MB at peak, "
              f"{server.after_kb / 1024:.0f} MB after")
        with open(os.path.join(folder, "requests.log")) as log:
            lines = sum(1 for _ in log)
        print(f"log lines: {lines}")


if __name__ == "__main__":
    main()
