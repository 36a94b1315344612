#!/usr/bin/env python3
"""Demo web host on the loopback interface.

Plays the product's web host for the client: the channel-guide page "/sports.html" with
its style sheet and scripts (the files of --pages, default: the "pages" folder beside this
script), small placeholder pages for the FAQ ("/sub_faq.shtml", also below "/sports/"), the
feedback page ("/feedback/index.php", its query logged) and the sports section
("/sports/"), stand-in on-demand programmes below "/vod/" (a few bytes each: the
stand-in player plays nothing), the TV-wall guide "/tvwall.html" that the stand-in
programme-data module points the player at, and the analytics endpoint "/a.gif" (a 1x1
image; its request is the install report).

Switches change how it answers, from the command line (--switches JSON) or at run time
(POST /_control with a JSON object; GET /_control shows them):

    status      HTTP status of every page request instead of 200 (0: normal), for
                example 500 or 404, to make the client show its error page
    delay       seconds to wait before answering a page request (0: at once)
    analytics_status, analytics_delay
                the same for the analytics endpoint alone
    reset       back to the start-up switches
    shutdown    the host ends

Every request is logged as one JSON line (time, method, path, raw query, user agent) to
--log, and kept in memory for GET /_requests. When it listens, the host writes its port to
--ready-file (if given) and prints "ready <port>", so tests wait without sleeping.
Only the standard library is used.
"""

from html import escape as html_escape
import mimetypes
import os
import posixpath
import sys
import time
import urllib.parse

import service_base

DEFAULT_SWITCHES = {"status": 0, "delay": 0, "analytics_status": 0, "analytics_delay": 0}
# The smallest transparent GIF: what a tracking image request gets back.
PIXEL = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00"
         b"\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")
PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
TYPES = {".html": "text/html; charset=utf-8", ".shtml": "text/html; charset=utf-8",
         ".css": "text/css; charset=utf-8", ".js": "application/javascript; charset=utf-8",
         ".png": "image/png", ".gif": "image/gif", ".jpg": "image/jpeg", ".ico": "image/x-icon"}

PLACEHOLDER = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%(title)s</title>
<style>
body { margin: 0; padding: 16px 14px; background: #17181b; color: #e9ebee;
       font: 12px/1.6 "Microsoft YaHei", "WenQuanYi Micro Hei", sans-serif; }
h1 { margin: 0 0 10px; font-size: 15px; color: #fff; }
p { margin: 0 0 8px; color: #c7cbd2; }
a { color: #6fb0ff; }
</style></head>
<body><h1>%(title)s</h1>%(body)s</body></html>
"""

FAQ = PLACEHOLDER % {"title": "常见问题", "body": (
    "<p><b>看不到节目单？</b> 请检查网络连接，然后在客户端中按 F5 刷新。</p>"
    "<p><b>直播卡顿？</b> 在“正在播放”处选择“流畅”线路。</p>"
    "<p><b>预约的节目在哪里？</b> 节目单的“预约”页列出全部预约。</p>"
    "<p><a href=\"/sports.html\">返回节目指南</a></p>")}
SECTION = PLACEHOLDER % {"title": "Pelbo 体育", "body": (
    "<p>赛事专题即将上线。</p><p><a href=\"/sports.html\">返回节目指南</a></p>")}
FEEDBACK = PLACEHOLDER % {"title": "意见反馈", "body": (
    "<p>感谢您的反馈。我们已收到您的系统信息，以便更快找到问题。</p>"
    "<p><a href=\"/sports.html\">返回节目指南</a></p>")}
TVWALL = PLACEHOLDER % {"title": "电视墙", "body": "<p>%(selection)s</p>"}


class Host(service_base.ServiceState):
    DEFAULT_SWITCHES = DEFAULT_SWITCHES

    def __init__(self, args):
        super().__init__(args)
        self.pages = os.path.abspath(args.pages or PAGES)

    def file_path(self, path):
        """The file under the pages folder for a request path, or None. The path is
        normalised first, so ".." and encoded separators cannot leave the folder."""
        clean = posixpath.normpath(urllib.parse.unquote(path))
        parts = [p for p in clean.split("/") if p and p not in (".", "..")]
        if not parts or any("\\" in p or "\0" in p for p in parts):
            return None
        full = os.path.realpath(os.path.join(self.pages, *parts))
        if not full.startswith(os.path.realpath(self.pages) + os.sep) or not os.path.isfile(full):
            return None
        return full


class Handler(service_base.Handler):
    server_version = "PelboDemoWeb/1.0"

    @property
    def host(self):
        return self.server.state

    def send_simple(self, status, body=b"", content_type="text/plain; charset=utf-8"):
        super().send_simple(status, body, content_type, [("Cache-Control", "no-cache")])

    def do_GET(self):
        self.handle_request()

    def do_HEAD(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request(self.read_body())

    def handle_request(self, body=b""):
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path
        if self.shared_route(path, body):
            return
        self.host.log({
            "time": time.time(),
            "method": self.command,
            "path": path,
            "query": parts.query,
            "user_agent": self.headers.get("User-Agent", ""),
        })
        with self.host.lock:
            switches = dict(self.host.switches)
        if path == "/a.gif":
            return self.analytics(switches)
        if float(switches["delay"]) > 0:
            time.sleep(float(switches["delay"]))
        if switches["status"]:
            status = int(switches["status"])
            title = "Not Found" if status == 404 else "Server Error"
            return self.send_simple(status, ("<html><body>%d %s</body></html>" % (status, title))
                                    .encode("utf-8"), "text/html; charset=utf-8")
        if path in ("/", ""):
            self.send_response(302)
            self.send_header("Location", "/sports.html")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path in ("/sub_faq.shtml", "/sports/sub_faq.shtml"):
            return self.send_simple(200, FAQ.encode("utf-8"), TYPES[".html"])
        if path == "/feedback/index.php":
            return self.send_simple(200, FEEDBACK.encode("utf-8"), TYPES[".html"])
        if path in ("/sports", "/sports/"):
            return self.send_simple(200, SECTION.encode("utf-8"), TYPES[".html"])
        if path == "/tvwall.html":
            selection = " · ".join("%s=%s" % (k, v[0]) for k, v in
                                   sorted(urllib.parse.parse_qs(parts.query).items()))
            page = TVWALL.replace("%(selection)s", html_escape(selection or "SPORT"))
            return self.send_simple(200, page.encode("utf-8"), TYPES[".html"])
        if path.startswith("/vod/"):
            return self.send_simple(200, b"\0" * 188, "video/mp4")
        full = self.host.file_path(path)
        if not full:
            return self.send_simple(404, b"<html><body>404 Not Found</body></html>",
                                    "text/html; charset=utf-8")
        ext = os.path.splitext(full)[1].lower()
        with open(full, "rb") as f:
            data = f.read()
        kind = TYPES.get(ext) or mimetypes.guess_type(full)[0] or "application/octet-stream"
        self.send_simple(200, data, kind)

    def analytics(self, switches):
        if float(switches["analytics_delay"]) > 0:
            time.sleep(float(switches["analytics_delay"]))
        if switches["analytics_status"]:
            return self.send_simple(int(switches["analytics_status"]), b"")
        self.send_simple(200, PIXEL, TYPES[".gif"])

def main(argv=None):
    parser = service_base.argument_parser("Demo web host (loopback only)", 18080)
    parser.add_argument("--pages", help="folder of the guide page and its files")
    args = parser.parse_args(argv)
    return service_base.serve(args, Host(args), Handler)


if __name__ == "__main__":
    sys.exit(main())
