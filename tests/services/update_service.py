#!/usr/bin/env python3
"""Demo update service on the loopback interface.

Plays both hosts of the update client: the web service that answers the "AutoUpdate2"
form POST with its XML string reply, and the download host that serves the packages the
reply lists (with Content-Length and Range support).

What it offers comes from a JSON catalogue (--catalogue; a built-in demo otherwise):

    {"result": 0, "version": "1.0.0.2.Zereru", "forced": 0, "note": "...",
     "updates": [{"id": "main-1002", "name": "main.exe", "file": "updatepkg.exe"},
                 {"id": "big", "name": "resource.exe", "generated": 67108864}]}

"file" is looked up in --packages (default: the catalogue's folder); "generated" serves
that many deterministic bytes without a file; "path" is the address below /packages/
(default: the file's name); "link", "size", "sha256" and "signature" override what the
service would put in the reply.

Every entry is signed as a release is: the signing tool (--sign-tool, default: pelbo-sign
beside the key) signs the entry's sha256, size, id, name and the offered version with the
secret key --signing-key (default: the build's demo key, build/signing/demo.key), and the
reply carries the result as "signature". Without a key the reply is unsigned.

Switches change how it answers, from the command line (--switches JSON, or
--switches-file) or at run time
(POST /_control with a JSON object; GET /_control shows them):

    service_status     HTTP status of AutoUpdate2 instead of 200 (0: normal)
    package_status     HTTP status of package downloads instead of 200/206 (0: normal)
    no_content_length  package replies carry no Content-Length (connection closes)
    ignore_range       Range headers are ignored: 200 with the whole file
    stop_after         a package transfer stops after this many body bytes (-1: never)
    rate               package bytes per second (0: unlimited)
    wrong_hash         the sha256 in the reply does not match the package (and is signed)
    tamper             packages are served with one byte changed; the reply still names
                       (and signs) the genuine package
    unsigned           the reply carries no signatures
    raw_reply          AutoUpdate2 answers this text verbatim (null: normal)
    package_variant    a number that changes every generated package's bytes, digest,
                       ETag and Last-Modified (a package replaced under the same link)
    no_validators      package replies carry neither ETag nor Last-Modified
    weak_etag          the ETag is weak (W/"..."), which cannot validate a range
    wrong_range_start  a range is answered with 206 and the whole file, labelled
                       "bytes 0-..." (not from the offset asked for)
    stall_reply        AutoUpdate2 waits this many seconds before it answers (0: none)
    stall_after        a package transfer sends this many body bytes, then holds the
                       connection open without sending more (-1: never)
    catalogue          replaces the catalogue
    reset              back to the start-up switches
    shutdown           the service ends

Packages carry a strong ETag (from their digest) and a Last-Modified date; a Range with an
If-Range that names neither gets the whole file with 200.

Every request is logged as one JSON line (method, path, range, body, form, headers) to
--log, and kept in memory for GET /_requests. When it listens, the service writes its port
to --ready-file (if given) and prints "ready <port>", so tests wait without sleeping.
Only the standard library is used.
"""

import copy
import hashlib
import json
import os
import socket
import subprocess
import sys
import time
import urllib.parse
from email.utils import formatdate
from xml.sax.saxutils import escape

import service_base

SERVICE_PATH = "/subscriberservice.asmx/"
PACKAGE_PREFIX = "/packages/"
DEFAULT_SWITCHES = {
    "service_status": 0,
    "package_status": 0,
    "no_content_length": False,
    "ignore_range": False,
    "stop_after": -1,
    "rate": 0,
    "wrong_hash": False,
    "tamper": False,
    "unsigned": False,
    "raw_reply": None,
    "package_variant": 0,
    "no_validators": False,
    "weak_etag": False,
    "wrong_range_start": False,
    "stall_reply": 0,
    "stall_after": -1,
}
STALL_LIMIT = 600  # seconds a stalled reply is held at most
BLOCK = 64 * 1024


def quoteattr(value):
    """An attribute value in double quotes, as the web service's serializer writes it."""
    return '"%s"' % escape(value, {'"': "&quot;"})


def demo_catalogue(packages):
    """Three stand-in packages as main program, library and resources."""
    has_pkg = os.path.isfile(os.path.join(packages, "updatepkg.exe"))
    updates = []
    for name in ("main.exe", "dll.exe", "resource.exe"):
        entry = {"id": "%s-1.0.0.2" % name.split(".")[0], "name": name,
                 "path": "1.0.0.2/" + name}
        if has_pkg:
            entry["file"] = "updatepkg.exe"
        else:
            entry["generated"] = 65536
        updates.append(entry)
    return {
        "result": 0,
        "version": "1.0.0.2.Zereru",
        "forced": 0,
        "note": "演示更新：节目单和播放器的改进",
        "updates": updates,
    }


class GeneratedContent:
    """size deterministic bytes: a 64 KiB pseudo-random block repeated; each variant has a
    block of its own."""

    _blocks = {}

    def __init__(self, size, variant=0):
        self.size = size
        self.variant = variant
        if variant not in GeneratedContent._blocks:
            parts, seed = [], b"pelbo" if variant == 0 else b"pelbo-%d" % variant
            while sum(map(len, parts)) < BLOCK:
                seed = hashlib.sha256(seed).digest()
                parts.append(seed)
            GeneratedContent._blocks[variant] = b"".join(parts)[:BLOCK]
        self.block = GeneratedContent._blocks[variant]

    def read(self, start, end):
        out = bytearray()
        pos = start
        while pos < end:
            offset = pos % BLOCK
            take = min(BLOCK - offset, end - pos)
            out += self.block[offset:offset + take]
            pos += take
        return bytes(out)


class TamperedContent:
    """Another content with the byte in its middle changed."""

    def __init__(self, content):
        self.content = content
        self.size = content.size
        self.variant = content.variant
        self.at = content.size // 2

    def read(self, start, end):
        data = self.content.read(start, end)
        if start <= self.at < end:
            i = self.at - start
            data = data[:i] + bytes([data[i] ^ 0x20]) + data[i + 1:]
        return data


class Signer:
    """Signs entries with the release's signing tool, remembering what it signed."""

    def __init__(self, tool, key):
        self.tool = tool
        self.key = key
        self.done = {}

    def sign(self, entry_id, name, version, sha256, size):
        facts = (entry_id, name, version, sha256, str(size))
        if facts not in self.done:
            result = subprocess.run(
                [self.tool, "sign", "--key", self.key, "--id", entry_id, "--name", name,
                 "--version", version, "--sha256", sha256, "--size", str(size)],
                capture_output=True, text=True, check=False)
            lines = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line)
            # Facts the tool refuses (a version text the client would refuse too) stay unsigned.
            self.done[facts] = lines.get("signature", "") if result.returncode == 0 else ""
        return self.done[facts]


def default_signing_key():
    build = os.environ.get("PELBO_BUILD") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
    key = os.path.join(build, "signing", "demo.key")
    return key if os.path.isfile(key) else None


class FileContent:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.size = len(self.data)
        self.variant = 0

    def read(self, start, end):
        return self.data[start:end]


class Service(service_base.ServiceState):
    DEFAULT_SWITCHES = DEFAULT_SWITCHES

    def __init__(self, args):
        super().__init__(args)
        self.packages = args.packages
        self.hashes = {}
        if args.catalogue:
            with open(args.catalogue, encoding="utf-8") as f:
                self.start_catalogue = json.load(f)
            if not self.packages:
                self.packages = os.path.dirname(os.path.abspath(args.catalogue))
        else:
            self.packages = self.packages or os.getcwd()
            self.start_catalogue = demo_catalogue(self.packages)
        self.catalogue = copy.deepcopy(self.start_catalogue)
        key = args.signing_key or default_signing_key()
        self.signer = None
        if key:
            tool = args.sign_tool or os.path.join(os.path.dirname(os.path.abspath(key)),
                                                  "pelbo-sign")
            self.signer = Signer(tool, key)

    def reset_locked(self):
        self.catalogue = copy.deepcopy(self.start_catalogue)

    def apply_locked(self, change):
        if "catalogue" in change:
            self.catalogue = change.pop("catalogue")

    def control_state_locked(self):
        return dict(self.switches, catalogue=self.catalogue)

    def content(self, entry):
        if "generated" in entry:
            return GeneratedContent(int(entry["generated"]), int(self.switches["package_variant"]))
        path = os.path.join(self.packages, entry["file"])
        return FileContent(path) if os.path.isfile(path) else None

    def package_path(self, entry):
        if entry.get("path"):
            return entry["path"]
        if "generated" in entry:
            return "generated-%d.bin" % int(entry["generated"])
        return os.path.basename(entry.get("file", ""))

    def find_package(self, name):
        for entry in self.catalogue.get("updates", []):
            if ("generated" in entry or "file" in entry) and self.package_path(entry) == name:
                content = self.content(entry)
                if content is not None and self.switches["tamper"]:
                    content = TamperedContent(content)
                return entry, content
        return None, None

    def validators(self, entry, content):
        """(ETag, Last-Modified) of a package as served now."""
        etag = '"%s"' % self.sha256(entry, content)[:32]
        modified = formatdate(1700000000 + 3600 * content.variant, usegmt=True)
        return etag, modified

    def sha256(self, entry, content):
        key = (self.package_path(entry), content.size, content.variant,
               isinstance(content, TamperedContent))
        if "file" in entry or key not in self.hashes:
            digest = hashlib.sha256()
            for start in range(0, content.size, 1 << 20):
                digest.update(content.read(start, min(content.size, start + (1 << 20))))
            self.hashes[key] = digest.hexdigest()
        return self.hashes[key]

    def reply_document(self, port):
        cat = self.catalogue
        parts = ["<root>"]
        if cat.get("result") is not None:
            parts.append("<result>%s</result>" % escape(str(cat["result"])))
        parts.append("<release version=%s forced=%s note=%s/>" % (
            quoteattr(str(cat.get("version", ""))), quoteattr(str(cat.get("forced", 0))),
            quoteattr(str(cat.get("note", "")))))
        for entry in cat.get("updates", []):
            attrs = [("id", entry.get("id", "")), ("name", entry.get("name", ""))]
            content = self.content(entry) if ("file" in entry or "generated" in entry) else None
            link = entry.get("link")
            if link is None:
                link = "http://127.0.0.1:%d%s%s" % (
                    port, PACKAGE_PREFIX, urllib.parse.quote(self.package_path(entry)))
            attrs.append(("link", link))
            sha = entry.get("sha256") or (self.sha256(entry, content) if content else "")
            if sha and self.switches["wrong_hash"]:
                sha = ("0" if sha[0] != "0" else "1") + sha[1:]
            attrs.append(("sha256", sha))
            size = entry.get("size", content.size if content else 0)
            attrs.append(("size", str(size)))
            signature = entry.get("signature")
            if signature is None and self.signer and sha and not self.switches["unsigned"]:
                signature = self.signer.sign(str(entry.get("id", "")), str(entry.get("name", "")),
                                             str(cat.get("version", "")), sha, size)
            if signature:
                attrs.append(("signature", signature))
            parts.append("<update %s/>" % " ".join("%s=%s" % (k, quoteattr(str(v))) for k, v in attrs))
        parts.append("</root>")
        inner = "".join(parts)
        return ('<?xml version="1.0" encoding="utf-8"?>\r\n'
                '<string xmlns="http://tempuri.org/">%s</string>' % escape(inner))


class Handler(service_base.Handler):
    server_version = "PelboDemoUpdate/1.0"

    @property
    def service(self):
        return self.server.state

    def record(self, body):
        text = body.decode("utf-8", "replace")
        form = {}
        if self.command == "POST":
            form = {k: v[0] for k, v in urllib.parse.parse_qs(
                text, keep_blank_values=True, encoding="utf-8").items()}
        self.service.log({
            "time": time.time(),
            "method": self.command,
            "path": self.path,
            "range": self.headers.get("Range"),
            "body": text,
            "form": form,
            "headers": [[k, v] for k, v in self.headers.items()],
        })

    def do_GET(self):
        self.handle_request(b"")

    def do_HEAD(self):
        self.handle_request(b"")

    def do_POST(self):
        self.handle_request(self.read_body())

    def handle_request(self, body):
        path = urllib.parse.urlsplit(self.path).path
        if self.shared_route(path, body):
            return
        self.record(body)
        if path.startswith(SERVICE_PATH):
            return self.web_method(path[len(SERVICE_PATH):])
        if path.startswith(PACKAGE_PREFIX):
            return self.package(urllib.parse.unquote(path[len(PACKAGE_PREFIX):]))
        self.send_simple(404, b"Not Found")

    def web_method(self, method):
        switches = self.service.switches
        if switches["service_status"]:
            return self.send_simple(int(switches["service_status"]), b"<html>service failure</html>",
                                    "text/html; charset=utf-8")
        if method != "AutoUpdate2" or self.command != "POST":
            return self.send_simple(500, b"Request format is invalid.")
        if switches["stall_reply"]:
            time.sleep(min(float(switches["stall_reply"]), STALL_LIMIT))
        if switches["raw_reply"] is not None:
            text = switches["raw_reply"]
        else:
            text = self.service.reply_document(self.server.server_address[1])
        self.send_simple(200, text.encode("utf-8"), "text/xml; charset=utf-8")

    def package(self, name):
        switches = self.service.switches
        entry, content = self.service.find_package(name)
        if content is None:
            return self.send_simple(404, b"Not Found")
        if switches["package_status"]:
            return self.send_simple(int(switches["package_status"]), b"package failure")
        size = content.size
        start, end, status = 0, size, 200
        etag, modified = self.service.validators(entry, content)
        if switches["weak_etag"]:
            etag = "W/" + etag
        requested = self.headers.get("Range")
        if_range = self.headers.get("If-Range")
        if requested and if_range is not None and (
                switches["no_validators"] or if_range.strip() not in (etag, modified)
                or if_range.startswith("W/")):
            requested = None  # the file changed (or cannot be told): all of it again
        if requested and not switches["ignore_range"]:
            parsed = parse_range(requested, size)
            if parsed == "unsatisfiable":
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if parsed:
                start, end = parsed
                status = 206
                if switches["wrong_range_start"]:
                    start, end = 0, size
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        if not switches["no_validators"]:
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", modified)
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end - 1, size))
        if switches["no_content_length"]:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(end - start))
        self.end_headers()
        if self.command == "HEAD":
            return
        self.stream(content, start, end, int(switches["stop_after"]), int(switches["rate"]),
                    int(switches["stall_after"]))

    def stream(self, content, start, end, stop_after, rate, stall_after=-1):
        sent = 0
        pos = start
        began = time.monotonic()
        chunk = BLOCK if rate <= 0 else max(1, min(BLOCK, rate // 10))
        try:
            while pos < end:
                take = min(chunk, end - pos)
                if stop_after >= 0:
                    take = min(take, stop_after - sent)
                    if take <= 0:
                        break
                if stall_after >= 0:
                    take = min(take, stall_after - sent)
                    if take <= 0:
                        # Held open without a byte more; the service's end ends it.
                        self.wfile.flush()
                        time.sleep(STALL_LIMIT)
                        self.close_connection = True
                        return
                self.wfile.write(content.read(pos, pos + take))
                pos += take
                sent += take
                if rate > 0:
                    ahead = sent / rate - (time.monotonic() - began)
                    if ahead > 0:
                        time.sleep(ahead)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
            return
        if pos < end:
            # The transfer breaks off: the client sees the connection close early.
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def parse_range(header, size):
    """(start, end) for one "bytes=N-" or "bytes=N-M" range; "unsatisfiable" past the
    end; None for anything else (answered with the whole file)."""
    unit, _, byte_range = header.strip().partition("=")
    if unit.strip().lower() != "bytes" or "," in byte_range:
        return None
    first, dash, last = byte_range.strip().partition("-")
    if not dash or not first.isdigit() or (last and not last.isdigit()):
        return None
    start = int(first)
    if start >= size:
        return "unsatisfiable"
    end = min(size, int(last) + 1) if last else size
    if end <= start:
        return None
    return start, end


def main(argv=None):
    parser = service_base.argument_parser("Demo update service (loopback only)", 18081)
    parser.add_argument("--catalogue", help="JSON catalogue of what is offered")
    parser.add_argument("--packages", help="folder of the package files")
    parser.add_argument("--signing-key", help="secret key that signs the entries "
                        "(default: the build's demo key when there is one)")
    parser.add_argument("--sign-tool", help="the signing tool (default: pelbo-sign beside the key)")
    parser.add_argument("--switches-file", help="file with a JSON object of start-up switches")
    args = parser.parse_args(argv)
    return service_base.serve(args, Service(args), Handler)


if __name__ == "__main__":
    sys.exit(main())
