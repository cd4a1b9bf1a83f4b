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
  tools/labserver-crowd.py holders [--count 130] [--pace 4300]     connections that declare a 20 MB
                                                                   upload and send it at PACE bytes
                                                                   a second, back as soon as they
                                                                   are cut off, beside an honest
                                                                   1 MB upload every second, with
                                                                   probes, for --seconds (120)
  tools/labserver-crowd.py forms [--count 10] [--size-mb 24]       concurrent form bodies of 0x01
                  [--multipart]                                    bytes (urlencoded, or one text
                                                                   part), for the server's peak
                                                                   memory and the log's growth
  tools/labserver-crowd.py messages [--count 8] [--size-kb 24576]  gzip-compressed storemessage
                  [--fetchers 1] [--fetches 1]                     forms of SIZE KB of '"' for one
                                                                   technician, one after another;
                                                                   then FETCHERS clients each load
                                                                   that technician's message list
                                                                   FETCHES times (reading at most
                                                                   64 MB of a reply, as the
                                                                   application does) while a
                                                                   "servicehub" goes every 0.2 s
  --rate-mb R sends each upload at most R MB/s, so that all of them are in flight at once.

Probes: a GET / on a fresh connection every 0.5 s while the crowd lasts. Every count and
wait is bounded (--seconds, default 120); only 127.0.0.1 is ever connected to.
"""

import argparse
import asyncio
import collections
import gzip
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
        self.folder = folder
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


async def send_body(writer, reply, head, chunk, size, tail, rate=0):
    """`head`, `size` bytes of `chunk` over and over (at most `rate` bytes a second) and `tail`,
    until the reply comes."""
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


async def upload(port, size, number, chunk, timeout, rate):
    """One upload on a connection of its own: its reply is read while the body is still sent,
    so a refusal that comes early is seen."""
    try:
        reader, writer = await asyncio.wait_for(asyncio.open_connection(HOST, port), timeout)
    except (OSError, asyncio.TimeoutError):
        return "no connection"
    head, tail = upload_request(port, size, number)
    reply = asyncio.ensure_future(read_reply(reader, timeout))
    try:
        await asyncio.wait_for(send_body(writer, reply, head, chunk, size, tail, rate), timeout)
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


async def holder(port, pace, until, number, cuts):
    """A connection that declares a 20 MB upload and sends it at `pace` bytes a second, and
    connects again as soon as it is cut off (answered, closed or reset), until `until`."""
    size = 20 * 1024 * 1024
    tick = max(0.1, 1.0 / pace)
    piece = b"h" * max(1, int(pace * tick))
    attempt = 0
    while time.monotonic() < until:
        attempt += 1
        try:
            reader, writer = await asyncio.wait_for(asyncio.open_connection(HOST, port), 5)
        except (OSError, asyncio.TimeoutError):
            cuts["no connection"] += 1
            await asyncio.sleep(0.1)
            continue
        head, _ = upload_request(port, size, number * 100000 + attempt)
        reply = asyncio.ensure_future(read_reply(reader, until - time.monotonic() + 35))
        try:
            writer.write(head)
            await writer.drain()
            while not reply.done() and time.monotonic() < until:
                await asyncio.sleep(tick)
                if reply.done():
                    break
                writer.write(piece)
                await writer.drain()
        except ConnectionError:
            pass
        if time.monotonic() >= until and not reply.done():
            reply.cancel()
            writer.close()
            break
        result = await reply
        cuts[result] += 1
        writer.close()


async def honest_uploads(port, until, results):
    """A 1 MB upload every second, each on a connection of its own, until `until`."""
    chunk = os.urandom(64 * 1024)
    tasks = []
    number = 0
    while time.monotonic() < until:
        number += 1
        tasks.append(asyncio.ensure_future(upload(port, 1024 * 1024, 900000 + number, chunk, 60, 0)))
        await asyncio.sleep(1.0)
    results.extend(await asyncio.gather(*tasks))


async def form(port, size, number, multipart, timeout):
    """One form body of `size` bytes of 0x01, urlencoded or as one multipart text part."""
    try:
        reader, writer = await asyncio.wait_for(asyncio.open_connection(HOST, port), timeout)
    except (OSError, asyncio.TimeoutError):
        return "no connection"
    if multipart:
        boundary = f"form{number:06d}"
        head = f'--{boundary}\r\nContent-Disposition: form-data; name="message"\r\n\r\n'.encode()
        tail = f"\r\n--{boundary}--\r\n".encode()
        kind = f"multipart/form-data; boundary={boundary}"
    else:
        head, tail, kind = b"", b"", "application/x-www-form-urlencoded"
    length = len(head) + size + len(tail)
    request = (f"POST /api/tavu/storemessage HTTP/1.1\r\nHost: {HOST}:{port}\r\nContent-Type: {kind}\r\n"
               f"Content-Length: {length}\r\nConnection: close\r\n\r\n").encode()
    reply = asyncio.ensure_future(read_reply(reader, timeout))
    try:
        await send_body(writer, reply, request + head, b"\x01" * (64 * 1024), size, tail)
    except ConnectionError:
        pass
    result = await reply
    writer.close()
    return result


def exchange(port, request, timeout):
    """Sends `request` on a fresh connection and returns all that comes back until the server
    closes it; OSError when the connection fails."""
    with socket.create_connection((HOST, port), timeout=timeout) as connection:
        connection.sendall(request)
        received = b""
        while True:
            piece = connection.recv(65536)
            if not piece:
                return received
            received += piece


def post_form(port, endpoint, body, timeout, headers=""):
    """A POST of a urlencoded `body` on a fresh connection: its status, its JSON's "status" and
    "message", and how long the whole reply took."""
    started = time.monotonic()
    try:
        received = exchange(port, (f"POST /api/tavu/{endpoint} HTTP/1.1\r\nHost: {HOST}:{port}\r\n{headers}"
                                   f"Content-Type: application/x-www-form-urlencoded\r\n"
                                   f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode() + body,
                            timeout)
    except OSError:
        return "unanswered", "", time.monotonic() - started
    head, _, reply = received.partition(b"\r\n\r\n")
    status = re.search(rb'"status":"([^"]*)"', reply)
    message = re.search(rb'"message":"([^"]*)"', reply)
    return (int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/1.1 ") else "unanswered",
            (status.group(1) if status else b"").decode() + ": " + (message.group(1) if message else b"").decode(),
            time.monotonic() - started)


async def fetch_messages(port, tech_id, timeout):
    """One "fetchmessages" on a connection of its own: the length its reply declares, when its
    first byte came, and how long it took, reading at most 64 MB of it (the application refuses
    a longer list) before closing."""
    started = time.monotonic()
    try:
        reader, writer = await asyncio.wait_for(asyncio.open_connection(HOST, port), timeout)
    except (OSError, asyncio.TimeoutError):
        return {"result": "no connection"}
    body = f"tech_id={tech_id}".encode()
    writer.write((f"POST /api/tavu/fetchmessages HTTP/1.1\r\nHost: {HOST}:{port}\r\n"
                  f"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {len(body)}\r\n"
                  f"Connection: close\r\n\r\n").encode() + body)
    outcome = {"result": "cut"}
    try:
        first = await asyncio.wait_for(reader.read(1), timeout)
        outcome["first_byte"] = time.monotonic() - started
        head = first + await asyncio.wait_for(reader.readuntil(b"\r\n\r\n"), timeout)
        length = int(re.search(rb"\r\nContent-Length: *(\d+)", head, re.I).group(1))
        outcome["declared"] = length
        wanted = min(length, 64 * 1024 * 1024)
        outcome["read"] = len(head) - head.index(b"\r\n\r\n") - 4
        while outcome["read"] < wanted:
            piece = await asyncio.wait_for(reader.read(min(1 << 20, wanted - outcome["read"])), timeout)
            if not piece:
                break
            outcome["read"] += len(piece)
        if outcome["read"] == wanted:
            outcome["result"] = "whole" if wanted == length else "over 64 MB, closed"
    except (ConnectionError, asyncio.TimeoutError, asyncio.IncompleteReadError, AttributeError):
        pass
    outcome["took"] = time.monotonic() - started
    writer.close()
    return outcome


async def messages(args, server):
    """Stores, then loads, one technician's messages; what each step cost."""
    form = b"tech_id=101&receiver_id=1&subject=s&message_id=+501&message=" + b'"' * (args.size_kb * 1024)
    body = gzip.compress(form, 9)
    replies = []
    started = time.monotonic()
    for _ in range(args.count):
        status, said, _ = post_form(server.port, "storemessage", body, args.seconds, "Content-Encoding: gzip\r\n")
        replies.append(f"{status} {said}")
    stored = time.monotonic() - started
    print(f"{args.count} storemessage forms of {len(body) / 1024:.1f} KB gzip-compressed, {args.size_kb} KB of '\"' "
          f"each, one after another in {stored:.1f} s:\n  {tally(replies)}")
    print(f"server resident memory after them: {rss_kb(server.process.pid) / 1024:.0f} MB "
          f"(idle {server.idle_kb / 1024:.0f} MB, peak {server.peak_kb / 1024:.0f} MB)")
    server.peak_kb = rss_kb(server.process.pid)
    hubs = Probes(server.port, servicehub, 0.2, 130)
    hubs.start()
    await asyncio.sleep(0.5)

    async def fetcher():
        return [await fetch_messages(server.port, "101", args.seconds) for _ in range(args.fetches)]

    started = time.monotonic()
    fetches = [f for each in await asyncio.gather(*(fetcher() for _ in range(args.fetchers))) for f in each]
    fetched = time.monotonic() - started
    await asyncio.sleep(0.5)
    hubs.done.set()
    hubs.join()
    firsts = [f["first_byte"] for f in fetches if "first_byte" in f]
    tooks = [f["took"] for f in fetches if "took" in f]
    declared = sorted({f.get("declared", -1) for f in fetches})
    cut = [f.get("read", 0) for f in fetches if f["result"] == "cut"]
    print(f"{args.fetchers} clients x {args.fetches} fetchmessages in {fetched:.1f} s: "
          f"{tally(f['result'] for f in fetches)}; declared {', '.join(f'{d:,} bytes' for d in declared)}"
          + (f"; cut after {', '.join(f'{n:,}' for n in sorted(set(cut)))} bytes" if cut else ""))
    if firsts:
        print(f"  first byte after: median {statistics.median(firsts):.2f} s, longest {max(firsts):.2f} s; "
              f"whole (or 64 MB): median {statistics.median(tooks):.2f} s, longest {max(tooks):.2f} s")
    waits = [wait if status == 200 else float("inf") for status, wait in hubs.results]
    print(f"servicehub meanwhile: {len(waits)} sent, wait median {statistics.median(waits) * 1000:.0f} ms, "
          f"longest {max(waits) * 1000:.0f} ms, over a second: {sum(1 for w in waits if w > 1.0)}")
    print(f"server resident memory at its peak while loading: {server.peak_kb / 1024:.0f} MB")


def probe(port, timeout):
    """GET / on a fresh connection: its status and how long the whole reply took."""
    started = time.monotonic()
    try:
        received = exchange(port, f"GET / HTTP/1.1\r\nHost: {HOST}:{port}\r\nConnection: close\r\n\r\n".encode(),
                            timeout)
    except ConnectionError:
        return "reset", time.monotonic() - started
    except OSError:
        return "unanswered", time.monotonic() - started
    status = int(received.split(b" ", 2)[1]) if received.startswith(b"HTTP/1.1 ") else "unanswered"
    return status, time.monotonic() - started


def servicehub(port, timeout):
    """A "servicehub" on a fresh connection: its status and how long the whole reply took."""
    status, _, wait = post_form(port, "servicehub", b"", timeout)
    return status, wait


class Probes(threading.Thread):
    """A probe (`ask`, GET / by default) every `every` seconds from a thread of its own, so the
    crowd's own event loop, however busy, does not delay them."""

    def __init__(self, port, ask=probe, every=0.5, timeout=5):
        super().__init__(daemon=True)
        self.port = port
        self.ask = ask
        self.every = every
        self.timeout = timeout
        self.done = threading.Event()
        self.results = []

    def run(self):
        while not self.done.is_set():
            started = time.monotonic()
            self.results.append(self.ask(self.port, self.timeout))
            self.done.wait(max(0.0, self.every - (time.monotonic() - started)))


def tally(results):
    """The results (any of them, or a Counter of them already) counted, as "result: count, ..."."""
    counts = collections.Counter(results)
    return ", ".join(f"{key}: {value}" for key, value in sorted(counts.items(), key=lambda kv: str(kv[0])))


async def run(args, server):
    if args.crowd == "messages":
        await messages(args, server)
        return
    probes = Probes(server.port)
    probes.start()
    started = time.monotonic()
    if args.crowd == "slow":
        until = started + args.slow_seconds
        cuts = await asyncio.gather(*(trickle(server.port, until) for _ in range(args.count)))
        crowd = f"{args.count} trickling clients for {args.slow_seconds} s, cut off and back {sum(cuts)} times"
    elif args.crowd == "holders":
        # The holders take their places first, and are past their first seconds when the honest
        # uploads begin.
        until = started + 3 + args.seconds
        cuts = collections.Counter()
        honest = []
        holders = asyncio.gather(*(holder(server.port, args.pace, until, n, cuts) for n in range(args.count)))
        await asyncio.sleep(3)
        await honest_uploads(server.port, until, honest)
        await holders
        answered = sum(1 for result in honest if result == 200)
        crowd = (f"{args.count} holders at {args.pace:g} B/s, cut off: {tally(cuts)}\n"
                 f"  honest 1 MB uploads, one a second: {tally(honest)} "
                 f"({100.0 * answered / max(1, len(honest)):.1f} % answered 200)")
    elif args.crowd == "forms":
        log = os.path.join(server.folder, "requests.log")
        before = os.path.getsize(log)
        size = args.size_mb * 1024 * 1024
        replies = await asyncio.gather(*(form(server.port, size, n, args.multipart, args.seconds)
                                         for n in range(args.count)))
        kind = "a multipart text part" if args.multipart else "urlencoded"
        crowd = (f"{args.count} forms of {args.size_mb} MB of 0x01 bytes ({kind}): {tally(replies)}\n"
                 f"  the log grew by {(os.path.getsize(log) - before) / 1024:.1f} KB")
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
    parser.add_argument("crowd", choices=["uploads", "slow", "memory", "holders", "forms", "messages"])
    parser.add_argument("--server", default=os.path.join(SOURCE, "build-rel", "labserver", "corvane-labserver"))
    parser.add_argument("--count", type=int)
    parser.add_argument("--size-mb", type=int)
    parser.add_argument("--rate-mb", type=float, default=0, help="each upload sent at most this fast (MB/s)")
    parser.add_argument("--seconds", type=int, default=120, help="the longest any upload may take")
    parser.add_argument("--slow-seconds", type=int, default=15, help="how long the slow clients trickle")
    parser.add_argument("--pace", type=float, default=4300, help="holders: bytes a second each sends")
    parser.add_argument("--multipart", action="store_true", help="forms: as one multipart text part")
    parser.add_argument("--size-kb", type=int, default=24 * 1024, help="messages: each form's quotes, in KB")
    parser.add_argument("--fetchers", type=int, default=1, help="messages: clients loading the list at once")
    parser.add_argument("--fetches", type=int, default=1, help="messages: loads each of them makes")
    args = parser.parse_args()
    defaults = {"uploads": (1000, 1), "slow": (150, 0), "memory": (100, 10), "holders": (130, 0), "forms": (10, 24),
                "messages": (8, 0)}
    args.count = args.count or defaults[args.crowd][0]
    args.size_mb = args.size_mb or defaults[args.crowd][1]
    if not 0 < args.count <= 2000 or not 0 <= args.size_mb <= 25 or not 0 < args.seconds <= 600:
        raise SystemExit("--count up to 2000, --size-mb up to 25, --seconds up to 600")
    if not 0 < args.size_kb <= 25 * 1024 or not 0 < args.fetchers <= 100 or not 0 < args.fetches <= 100:
        raise SystemExit("--size-kb up to 25600, --fetchers and --fetches up to 100")
    if not 0.1 <= args.pace <= 1024 * 1024:
        raise SystemExit("--pace from 0.1 to 1048576 bytes a second")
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
