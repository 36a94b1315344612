"""What the demo services share: the request log, the switches with their start-up
values, the run-time control endpoint, and starting up on the loopback interface with a
ready file.

A service subclasses ServiceState (its own state and switches), Handler (its own routes,
which call self.log_request and read self.switches), and calls serve() from its main.

    GET  /_requests   every request logged so far, as a JSON array
    GET  /_control    the switches now
    POST /_control    a JSON object: changes switches; "reset" puts back the start-up
                      switches, "shutdown" ends the service
Only the standard library is used.
"""

import argparse
import json
import os
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class ServiceState:
    """Switches and the request log, behind one lock. Subclasses set DEFAULT_SWITCHES."""

    DEFAULT_SWITCHES = {}

    def __init__(self, args):
        self.lock = threading.Lock()
        self.log_path = args.log
        self.requests = []
        self.start_switches = dict(self.DEFAULT_SWITCHES)
        if getattr(args, "switches", None):
            self.start_switches.update(json.loads(args.switches))
        if getattr(args, "switches_file", None):
            with open(args.switches_file, encoding="utf-8") as f:
                self.start_switches.update(json.load(f))
        self.switches = dict(self.start_switches)

    def reset(self):
        with self.lock:
            self.switches = dict(self.start_switches)
            self.reset_locked()

    def reset_locked(self):
        """What else a reset puts back; called with the lock held."""

    def log(self, entry):
        with self.lock:
            self.requests.append(entry)
            if self.log_path:
                with open(self.log_path, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def apply_locked(self, change):
        """Takes the service's own keys out of a control change; called with the lock held.
        What is left must be switches."""

    def control_state_locked(self):
        return dict(self.switches)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # the JSON log is the record
        pass

    @property
    def state(self):
        return self.server.state

    def send_simple(self, status, body=b"", content_type="text/plain; charset=utf-8",
                    headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def shared_route(self, path, body):
        """Answers /_control and /_requests; False for every other path."""
        if path == "/_control":
            self.control(body)
            return True
        if path == "/_requests":
            with self.state.lock:
                data = json.dumps(self.state.requests, ensure_ascii=False).encode("utf-8")
            self.send_simple(200, data, "application/json; charset=utf-8")
            return True
        return False

    def control(self, body):
        state = self.state
        if self.command == "POST" and body:
            try:
                change = json.loads(body.decode("utf-8"))
            except ValueError:
                return self.send_simple(400, b"bad JSON")
            if not isinstance(change, dict):
                return self.send_simple(400, b"a JSON object is expected")
            if change.pop("reset", False):
                state.reset()
            shutdown = change.pop("shutdown", False)
            with state.lock:
                state.apply_locked(change)
                unknown = [k for k in change if k not in state.DEFAULT_SWITCHES]
                if unknown:
                    return self.send_simple(400, ("unknown switch: %s" % unknown).encode())
                state.switches.update(change)
            if shutdown:
                self.close_connection = True
                self.send_simple(200, b"{}", "application/json")
                threading.Thread(target=self.server.shutdown, daemon=True).start()
                return
        with state.lock:
            answer = state.control_state_locked()
        self.send_simple(200, json.dumps(answer, ensure_ascii=False).encode("utf-8"),
                         "application/json; charset=utf-8")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def argument_parser(description, default_port):
    """The options every service takes; a service adds its own."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--port", type=int, default=default_port, help="0: any free port")
    parser.add_argument("--log", help="file that receives one JSON line per request")
    parser.add_argument("--ready-file", help="file that receives the port when listening")
    parser.add_argument("--switches", help="JSON object of start-up switches")
    parser.add_argument("--lifetime", type=float, default=0,
                        help="end after this many seconds (0: run until stopped)")
    return parser


def serve(args, state, handler):
    """Listens on 127.0.0.1, says so (ready file, "ready <port>" on stdout) and serves until
    shut down, interrupted or past --lifetime."""
    server = Server(("127.0.0.1", args.port), handler)
    server.state = state
    port = server.server_address[1]
    if args.ready_file:
        temp = args.ready_file + ".tmp"
        with open(temp, "w") as f:
            f.write("%d\n" % port)
        os.replace(temp, args.ready_file)
    print("ready %d" % port, flush=True)
    if args.lifetime > 0:
        timer = threading.Timer(args.lifetime, server.shutdown)
        timer.daemon = True
        timer.start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0

