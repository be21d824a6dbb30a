#!/usr/bin/env python3
"""Asks a headless Chromium whether a web site made of an icon set's favicon files can be
installed.

chromium_install_check.py FOLDER LINKS_FILE [CHROMIUM]

FOLDER holds the set (site.webmanifest and its pictures); LINKS_FILE the <link> lines
for the page's <head>. The folder is served over http on a free port of localhost with an
index.html holding the lines; Chromium opens it through its DevTools protocol and reports
the manifest's errors (Page.getAppManifest) and what keeps the site from being installed
(Page.getInstallabilityErrors). Prints one JSON object:
{"manifestErrors": [...], "installabilityErrors": [...], "manifestUrl": "..."}
and exits 0; exits 1 with the reason on standard error when Chromium could not be asked.
Every wait has an upper bound and ends as soon as its condition holds.
"""

import base64
import functools
import http.server
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

WAIT_SECONDS = 60


class Failure(Exception):
    pass


class WebSocket:
    """The client side of RFC 6455 as the DevTools protocol needs it: text frames."""

    def __init__(self, url, deadline):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=WAIT_SECONDS)
        self.deadline = deadline
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f"GET {parts.path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
                   "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                   f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(request.encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            self.buffer += self._receive()
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise Failure("the DevTools socket refused the handshake: " + head.decode(errors="replace"))

    def _receive(self):
        remaining = self.deadline - time.monotonic()
        if remaining <= 0:
            raise Failure("Chromium did not answer in time")
        self.sock.settimeout(remaining)
        data = self.sock.recv(65536)
        if not data:
            raise Failure("Chromium closed the DevTools socket")
        return data

    def _take(self, count):
        while len(self.buffer) < count:
            self.buffer += self._receive()
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def send(self, text):
        payload = text.encode()
        header = bytearray([0x81])
        if len(payload) < 126:
            header.append(0x80 | len(payload))
        elif len(payload) < 65536:
            header.append(0x80 | 126)
            header += len(payload).to_bytes(2, "big")
        else:
            header.append(0x80 | 127)
            header += len(payload).to_bytes(8, "big")
        mask = os.urandom(4)
        header += mask
        self.sock.sendall(bytes(header) + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self):
        message = b""
        while True:
            first, second = self._take(2)
            length = second & 0x7F
            if length == 126:
                length = int.from_bytes(self._take(2), "big")
            elif length == 127:
                length = int.from_bytes(self._take(8), "big")
            data = self._take(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise Failure("Chromium closed the DevTools socket")
            if opcode in (0x9, 0xA):  # ping, pong: not part of a message
                continue
            message += data
            if first & 0x80:
                return json.loads(message.decode())


class DevTools:
    def __init__(self, url, deadline):
        self.socket = WebSocket(url, deadline)
        self.next_id = 0
        self.events = []

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        while True:
            message = self.socket.receive()
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_for_event(self, method):
        while True:
            for event in self.events:
                if event["method"] == method:
                    self.events.remove(event)
                    return event
            message = self.socket.receive()
            if "method" in message:
                self.events.append(message)


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".webmanifest": "application/manifest+json"}

    def log_message(self, *args):
        pass


def browser_socket_url(process, deadline):
    """The socket Chromium's stderr names in "DevTools listening on ws://..."."""
    seen = b""
    marker = b"DevTools listening on "
    while time.monotonic() < deadline:
        ready, _, _ = select.select([process.stderr], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        chunk = os.read(process.stderr.fileno(), 4096)
        if not chunk:
            break
        seen += chunk
        if marker in seen and b"\n" in seen.split(marker, 1)[1]:
            return seen.split(marker, 1)[1].split(b"\n", 1)[0].strip().decode()
    raise Failure("Chromium did not start its DevTools server:\n" + seen.decode(errors="replace"))


def main():
    folder, links_file = sys.argv[1], sys.argv[2]
    chromium = sys.argv[3] if len(sys.argv) > 3 else "chromium"
    with open(links_file, encoding="utf-8") as f:
        links = f.read()
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write("<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<title>Icon set</title>\n" + links + "</head>\n<body><p>Icon set</p></body>\n</html>\n")
    server = serve(folder)
    profile = tempfile.mkdtemp(prefix="velmora-chromium-")
    deadline = time.monotonic() + WAIT_SECONDS
    process = subprocess.Popen(
        [chromium, "--headless=new", "--remote-debugging-port=0", "--no-first-run",
         "--no-default-browser-check", "--disable-gpu", "--no-sandbox",
         f"--user-data-dir={profile}", "about:blank"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        tools = DevTools(browser_socket_url(process, deadline), deadline)
        target = tools.call("Target.createTarget", url="about:blank")["targetId"]
        page = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        tools.call("Page.enable", page)
        url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
        tools.call("Page.navigate", page, url=url)
        tools.wait_for_event("Page.loadEventFired")
        manifest = tools.call("Page.getAppManifest", page)
        installability = tools.call("Page.getInstallabilityErrors", page)
        print(json.dumps({
            "manifestUrl": manifest.get("url", ""),
            "manifestErrors": manifest.get("errors", []),
            "installabilityErrors": installability.get("installabilityErrors", []),
        }))
        return 0
    except (Failure, OSError, ValueError) as failure:
        print(f"chromium_install_check: {failure}", file=sys.stderr)
        return 1
    finally:
        process.kill()
        process.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
