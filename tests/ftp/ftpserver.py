#!/usr/bin/python3
"""A loopback FTP server for the tests.

Serves --root to one user on 127.0.0.1 and a port the system picks, and writes that
port (as decimal text and a newline) to --port-file once it listens. Ends on SIGTERM,
or by itself when the process named by --parent-pid is gone.

Misbehaviour on request:
  --no-mlsd         the server does not know MLSD (clients must fall back to LIST)
  --silent          accept connections, then never say anything
  --break-after N   close every data connection after N bytes (reply 426)
  --stall-after N   stop moving data after N bytes, keeping the connection open
  --start-dir D     log the user in to D (a path inside the root) instead of "/"
  --refuse-rename-onto  refuse RNTO onto a name that exists
  --refuse-rename   refuse every RNTO
  --truncate-after N  send only N bytes of a download, then end it as if complete (226)
  --store-short N   keep only the first N bytes of an upload, yet confirm it as complete (226)
  --announce-size   name the file's size in the 125/150 reply to RETR ("(N bytes)")
  --no-size         the server does not know SIZE
  --no-mdtm         the server does not know MDTM (with --no-size it describes no file)
  --tls-cert F --tls-key K  FTP over TLS (AUTH TLS), required on control and data
  --tls12           FTP over TLS speaks TLS 1.2 at most
  --drop-after-file F  hang up the data and the control connection together, with no
                    reply, once a transfer has moved the number of bytes written in F (read
                    as each transfer starts; no drop while F is missing or empty)
"""

import argparse
import os
import signal
import socket
import struct
import sys
import threading
import time


def write_port(path, port):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % port)
    os.replace(tmp, path)
    print(port, flush=True)


def watch_parent(pid):
    if pid <= 0:
        return

    def run():
        while True:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                os._exit(0)
            except PermissionError:
                pass
            time.sleep(0.5)

    threading.Thread(target=run, daemon=True).start()


def run_silent(port_file):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    write_port(port_file, sock.getsockname()[1])
    held = []
    while True:
        conn, _ = sock.accept()
        held.append(conn)  # kept open, never answered


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--user", default="tester")
    # The password comes in the environment (FTP_TEST_PASSWORD), not on the command line.
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--parent-pid", type=int, default=0)
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--silent", action="store_true")
    ap.add_argument("--break-after", type=int, default=-1)
    ap.add_argument("--stall-after", type=int, default=-1)
    ap.add_argument("--start-dir", default="")
    ap.add_argument("--refuse-rename-onto", action="store_true")
    ap.add_argument("--refuse-rename", action="store_true")
    ap.add_argument("--truncate-after", type=int, default=-1)
    ap.add_argument("--store-short", type=int, default=-1)
    ap.add_argument("--announce-size", action="store_true")
    ap.add_argument("--no-size", action="store_true")
    ap.add_argument("--no-mdtm", action="store_true")
    ap.add_argument("--tls-cert", default="")
    ap.add_argument("--tls-key", default="")
    ap.add_argument("--tls12", action="store_true")
    ap.add_argument("--drop-after-file", default="")
    args = ap.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    watch_parent(args.parent_pid)

    if args.silent:
        run_silent(args.port_file)
        return

    import logging
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import DTPHandler, FTPHandler
    from pyftpdlib.servers import FTPServer

    logging.basicConfig(level=logging.ERROR)

    dtp_base = DTPHandler
    if args.tls_cert:
        from pyftpdlib.handlers import TLS_DTPHandler
        dtp_base = TLS_DTPHandler

    def drop_after_now():
        if not args.drop_after_file:
            return -1
        try:
            with open(args.drop_after_file) as f:
                text = f.read().strip()
        except OSError:
            return -1
        return int(text) if text else -1

    class TestDTP(dtp_base):
        break_after = args.break_after
        stall_after = args.stall_after

        def __init__(self, *a, **kw):
            dtp_base.__init__(self, *a, **kw)
            self.drop_after = drop_after_now()
            self.dropped = False

        def _drop(self):
            """Both connections end at once, as when the server goes away: nothing more is
            said on the control connection, and each socket is reset when it closes."""
            if self.dropped:
                return
            self.dropped = True
            for chan in (self, self.cmd_channel):
                try:
                    s = socket.socket(fileno=os.dup(chan.socket.fileno()))
                    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    s.shutdown(socket.SHUT_RDWR)
                    s.close()
                except (OSError, ValueError, AttributeError):
                    pass

        def _moved(self):
            return self.tot_bytes_sent + self.tot_bytes_received

        def send(self, data):
            if self.drop_after >= 0:
                room = self.drop_after - self.tot_bytes_sent
                if room <= 0 or self.dropped:
                    self._drop()
                    return 0
                data = data[:room]
            if self.break_after >= 0:
                room = self.break_after - self.tot_bytes_sent
                if room <= 0:
                    self._resp = ("426 Connection closed; transfer aborted.", logging.debug)
                    self.close()
                    return 0
                data = data[:room]
            if self.stall_after >= 0:
                data = data[:max(0, self.stall_after - self.tot_bytes_sent)]
                if not data:
                    return 0
            return dtp_base.send(self, data)

        def writable(self):
            if 0 <= self.stall_after <= self.tot_bytes_sent:
                return False
            return dtp_base.writable(self)

        def readable(self):
            # A client may start TLS on the data connection before it sends the transfer
            # command; the library's data handler would take that for a hang-up.
            if args.tls_cert and getattr(self, "_ssl_accepting", False):
                return True
            if self.receive and 0 <= self.stall_after <= self.tot_bytes_received:
                return False
            return dtp_base.readable(self)

        def handle_read(self):
            if self.dropped:
                return
            dtp_base.handle_read(self)
            if self.receive and 0 <= self.drop_after <= self.tot_bytes_received:
                self._drop()
                return
            if self.receive and 0 <= self.break_after <= self.tot_bytes_received \
                    and not self.transfer_finished:
                self._resp = ("426 Connection closed; transfer aborted.", logging.debug)
                self.close()

        # The base class binds its own handle_read to the event name; point it at ours.
        # The TLS one runs its handshake there and then calls the base's event, which is
        # made to come back to ours below.
        if not args.tls_cert:
            handle_read_event = handle_read

    if args.tls_cert:
        DTPHandler.handle_read_event = lambda self: self.handle_read()

    authorizer = DummyAuthorizer()
    password = os.environ.get("FTP_TEST_PASSWORD", "secret")
    authorizer.add_user(args.user, password, os.path.realpath(args.root), perm="elradfmwMT")

    base = FTPHandler
    if args.tls_cert:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler
    proto = dict(base.proto_cmds)
    if args.no_mlsd:
        proto.pop("MLSD", None)
        proto.pop("MLST", None)
    if args.no_size:
        proto.pop("SIZE", None)
    if args.no_mdtm:
        proto.pop("MDTM", None)

    start_dir = args.start_dir

    class Truncated:
        """A producer that ends after a number of bytes, as if the file were complete."""

        def __init__(self, producer, limit):
            self.producer = producer
            self.left = limit

        def more(self):
            if self.left <= 0:
                return b""
            data = self.producer.more()[:self.left]
            self.left -= len(data)
            return data

    class TestHandler(base):
        proto_cmds = proto
        use_sendfile = False
        banner = "test server ready"
        auth_failed_timeout = 0.1   # tests try wrong passwords; no need to wait long
        # Names that are not UTF-8 (a server in a single-byte code page) keep their bytes
        # both ways instead of turning into "?".
        unicode_errors = "surrogateescape"

        def on_login(self, username):
            if start_dir:
                self.fs.cwd = start_dir

        def ftp_RETR(self, file):
            try:
                self._retr_size = os.path.getsize(file)
            except OSError:
                self._retr_size = -1
            return base.ftp_RETR(self, file)

        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            if cmd == "RETR" and args.truncate_after >= 0:
                data = Truncated(data, args.truncate_after)
            return base.push_dtp_data(self, data, isproducer, file, cmd)

        def respond(self, resp, logfun=logging.debug):
            if args.announce_size and resp[:3] in ("125", "150") and getattr(self, "_retr_size", -1) >= 0:
                resp = "%s Opening data connection (%d bytes)." % (resp[:3], self._retr_size)
                self._retr_size = -1
            return base.respond(self, resp, logfun)

        def on_file_received(self, file):
            # Runs before the next command is read: the client's check after the upload
            # already sees the short file.
            if args.store_short >= 0 and os.path.getsize(file) > args.store_short:
                os.truncate(file, args.store_short)

        def ftp_RNTO(self, path):
            if args.refuse_rename or (args.refuse_rename_onto and os.path.lexists(path)):
                self._rnfr = None
                self.respond("553 Rename refused.")
                return
            return base.ftp_RNTO(self, path)

    TestHandler.authorizer = authorizer
    TestHandler.dtp_handler = TestDTP
    TestHandler.permit_foreign_addresses = False
    TestHandler.passive_ports = None
    if args.tls_cert:
        TestHandler.certfile = args.tls_cert
        TestHandler.keyfile = args.tls_key
        TestHandler.tls_control_required = True
        TestHandler.tls_data_required = True
        if args.tls12:
            from OpenSSL import SSL
            TestHandler.ssl_options = (TestHandler.ssl_options or 0) | SSL.OP_NO_TLSv1_3

    server = FTPServer(("127.0.0.1", 0), TestHandler)
    write_port(args.port_file, server.socket.getsockname()[1])
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    sys.exit(main())
