#!/usr/bin/python3
"""A scripted FTP server that misbehaves on purpose, for the client's fault tests.

Listens on 127.0.0.1 and a port the system picks, writes the port to --port-file, serves
one fixed tree ("/" with the listing chosen below, and the folders it names), and ends on
SIGTERM or when --parent-pid is gone. Every session follows the same script:

  --refuse-epsv      EPSV is answered "500" (PASV works)
  --refuse-active    EPRT and PORT are answered "500"
  --silent-after N   after N commands of a session nothing more is answered
  --silent-quit      QUIT is never answered
  --no-mlsd          MLSD is answered "500"
  --listing KIND     what a listing sends: "plain" (a few entries), "endless" (lines
                     without end), "many:N" (N files), "links:N" (N entries of unknown
                     type: symbolic links, of which those named dir* lead to folders)
  --cwd-delay MS     every CWD is answered after MS milliseconds
  --silent-on V:N    the session that receives command V for the Nth time (counted over
                     all sessions) answers nothing from that command on
  --silent-after-listings N   a session answers nothing once it has sent N listings
  --log FILE         each command received goes to FILE as "session verb argument"
                     (a password as "PASS ****"), and "session closed" when a session ends
  --stray-greeting   an unasked "200" follows the greeting
  --double-cwd       every CWD is answered twice
  --refuse-mkd       MKD is answered "550"
  --tls-cert F --tls-key K   AUTH TLS works; after PROT P data connections are TLS
  --file-size N      RETR of any name sends N bytes (a pattern); SIZE is not implemented
  --cut-retr N       RETR sends only N bytes, then drops the data connection without the
                     TLS goodbye (close_notify), and answers 226 all the same
  --trickle-ms MS    RETR sends one byte every MS milliseconds
  --pause-after N --pause-ms MS   RETR sends N bytes, waits MS milliseconds, sends the rest
  --active-from A    active data connections are made from local address A
  --no-active-connect  active mode is agreed to, but the data connection never comes
  --clear-data       data connections stay plain whatever PROT said
Data connections are logged as "session data tls" (or "plain") once made.
"""

import argparse
import os
import signal
import socket
import ssl
import threading
import time


def write_port(path, port):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % port)
    os.replace(tmp, path)


def watch_parent(pid):
    def run():
        while True:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                os._exit(0)
            except PermissionError:
                pass
            time.sleep(0.5)

    if pid > 0:
        threading.Thread(target=run, daemon=True).start()


def listing_lines(kind, mlsd):
    def line(name, is_dir=False, link=False):
        if mlsd:
            t = "dir" if is_dir else ("OS.unix=slink:/x" if link else "file")
            return ("type=%s;size=1; %s\r\n" % (t, name)).encode()
        mode = "drwxr-xr-x" if is_dir else ("lrwxrwxrwx" if link else "-rw-r--r--")
        return ("%s 1 u g 1 Jan 5 12:01 %s\r\n" % (mode, name)).encode()

    if kind == "plain":
        yield line("index.htm") + line("sub", is_dir=True)
    elif kind == "endless":
        n = 0
        while True:
            yield b"".join(line("endless%09d.htm" % (n + i)) for i in range(1000))
            n += 1000
    elif kind.startswith("many:"):
        total = int(kind[5:])
        for start in range(0, total, 1000):
            yield b"".join(line("f%07d.htm" % i) for i in range(start, min(total, start + 1000)))
    elif kind.startswith("links:"):
        total = int(kind[6:])
        yield b"".join(line(("dir%04d" if i % 2 else "file%04d") % i, link=True) for i in range(total))


LOG_LOCK = threading.Lock()
SEEN = {}


class Session(threading.Thread):
    def __init__(self, conn, args, number):
        super().__init__(daemon=True)
        self.conn = conn
        self.args = args
        self.number = number
        self.commands = 0
        self.listings = 0
        self.silent = False
        self.pasv = None
        self.active = None
        self.cwd = "/"
        self.prot_p = False
        self.upgrade = False

    def log(self, text):
        if self.args.log:
            with LOG_LOCK, open(self.args.log, "a") as f:
                f.write("%d %s\n" % (self.number, text))

    def reply(self, text):
        self.conn.sendall((text + "\r\n").encode())

    def data_connection(self):
        conn = None
        if self.pasv is not None:
            self.pasv.settimeout(30)
            conn, _ = self.pasv.accept()
            self.pasv.close()
            self.pasv = None
        elif self.active is not None:
            if self.args.no_active_connect:
                time.sleep(3600)
            source = (self.args.active_from, 0) if self.args.active_from else None
            conn = socket.create_connection(self.active, timeout=30, source_address=source)
            self.active = None
        if conn is None:
            return None
        tls = self.prot_p and not self.args.clear_data
        self.log("data " + ("tls" if tls else "plain"))
        if tls:
            conn.settimeout(30)
            conn = self.tls_context().wrap_socket(conn, server_side=True)
        return conn

    def tls_context(self):
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(self.args.tls_cert, self.args.tls_key)
        return ctx

    def send_file(self, data):
        a = self.args
        body = bytes((i * 7 + 3) & 0xFF for i in range(max(0, a.file_size)))
        try:
            if a.cut_retr >= 0:
                data.sendall(body[:a.cut_retr])
                # Gone without a goodbye: the TCP connection ends, TLS never says so.
                raw = socket.socket(fileno=data.detach()) if isinstance(data, ssl.SSLSocket) else data
                raw.close()
                return
            if a.pause_after >= 0:
                data.sendall(body[:a.pause_after])
                time.sleep(a.pause_ms / 1000.0)
                data.sendall(body[a.pause_after:])
            elif a.trickle_ms > 0:
                for i in range(len(body)):
                    data.sendall(body[i:i + 1])
                    time.sleep(a.trickle_ms / 1000.0)
            else:
                data.sendall(body)
            if isinstance(data, ssl.SSLSocket):
                data = data.unwrap()
        except OSError:
            pass
        data.close()

    def run(self):
        try:
            self.reply("220 hostile test server")
            if self.args.stray_greeting:
                self.reply("200 nobody asked")
            buf = b""
            while True:
                while b"\r\n" not in buf:
                    if self.upgrade:
                        self.conn = self.tls_context().wrap_socket(self.conn, server_side=True)
                        self.upgrade = False
                    chunk = self.conn.recv(4096)
                    if not chunk:
                        return
                    buf += chunk
                raw, buf = buf.split(b"\r\n", 1)
                self.commands += 1
                text = raw.decode("latin-1")
                self.log("PASS ****" if text.upper().startswith("PASS") else text)
                verb = text.split(" ", 1)[0].upper()
                with LOG_LOCK:
                    SEEN[verb] = SEEN.get(verb, 0) + 1
                    if self.args.silent_on and self.args.silent_on == "%s:%d" % (verb, SEEN[verb]):
                        self.silent = True
                if 0 <= self.args.silent_after < self.commands:
                    self.silent = True
                if 0 <= self.args.silent_after_listings <= self.listings:
                    self.silent = True
                if self.silent:
                    continue  # heard, never answered
                self.handle(raw.decode("latin-1"))
        except OSError:
            pass
        finally:
            self.log("closed")
            self.conn.close()

    def handle(self, line):
        cmd, _, arg = line.partition(" ")
        cmd = cmd.upper()
        a = self.args
        if cmd == "USER":
            self.reply("331 password please")
        elif cmd == "PASS":
            self.reply("230 logged in")
        elif cmd == "PWD":
            self.reply('257 "%s"' % self.cwd)
        elif cmd == "CWD":
            if a.cwd_delay > 0:
                time.sleep(a.cwd_delay / 1000.0)
            target = arg if arg.startswith("/") else (self.cwd.rstrip("/") + "/" + arg)
            name = target.rstrip("/").rsplit("/", 1)[-1]
            if target in ("/", "/sub") or name.startswith("dir"):
                self.cwd = target if target == "/" else target.rstrip("/")
                self.reply("250 ok")
                if a.double_cwd:
                    self.reply("250 ok")
            else:
                self.reply("550 not a folder")
        elif cmd == "AUTH" and a.tls_cert:
            self.reply("234 go ahead")
            self.upgrade = True
        elif cmd == "PBSZ" and a.tls_cert:
            self.reply("200 ok")
        elif cmd == "PROT" and a.tls_cert:
            self.prot_p = arg.strip().upper() == "P"
            self.reply("200 ok")
        elif cmd == "MKD":
            self.reply("550 refused" if a.refuse_mkd else '257 "%s" made' % arg)
        elif cmd == "RETR":
            data = self.data_connection()
            if data is None:
                self.reply("425 use PASV first")
                return
            self.reply("150 here it comes")
            self.send_file(data)
            self.reply("226 done")
        elif cmd == "STOR":
            data = self.data_connection()
            if data is None:
                self.reply("425 use PASV first")
                return
            self.reply("150 send it")
            try:
                while data.recv(65536):
                    pass
                if isinstance(data, ssl.SSLSocket):
                    data = data.unwrap()
            except (OSError, ValueError):
                pass
            data.close()
            self.reply("226 stored")
        elif cmd in ("TYPE", "MODE", "STRU", "NOOP"):
            self.reply("200 ok")
        elif cmd == "EPSV":
            if a.refuse_epsv:
                self.reply("500 EPSV not understood")
                return
            self.pasv = socket.socket()
            self.pasv.bind(("127.0.0.1", 0))
            self.pasv.listen(1)
            self.reply("229 Entering Extended Passive Mode (|||%d|)" % self.pasv.getsockname()[1])
        elif cmd == "PASV":
            self.pasv = socket.socket()
            self.pasv.bind(("127.0.0.1", 0))
            self.pasv.listen(1)
            p = self.pasv.getsockname()[1]
            self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (p >> 8, p & 255))
        elif cmd == "EPRT":
            if a.refuse_active:
                self.reply("500 EPRT not understood")
                return
            parts = arg.split(arg[0]) if arg else []
            self.active = (parts[2], int(parts[3]))
            self.reply("200 ok")
        elif cmd == "PORT":
            if a.refuse_active:
                self.reply("500 PORT not understood")
                return
            n = [int(x) for x in arg.split(",")]
            self.active = (".".join(map(str, n[:4])), n[4] * 256 + n[5])
            self.reply("200 ok")
        elif cmd in ("MLSD", "LIST", "NLST"):
            if cmd == "MLSD" and a.no_mlsd:
                self.reply("500 MLSD not understood")
                return
            data = self.data_connection()
            if data is None:
                self.reply("425 use PASV first")
                return
            self.reply("150 here it comes")
            try:
                for chunk in listing_lines(a.listing, cmd == "MLSD"):
                    data.sendall(chunk)
            except OSError:
                pass
            data.close()
            self.listings += 1
            self.reply("226 done")
        elif cmd == "SIZE":
            # Serving files, this server keeps their sizes to itself.
            self.reply("502 not implemented" if a.file_size >= 0 else "550 no such file")
        elif cmd == "QUIT":
            if not a.silent_quit:
                self.reply("221 bye")
        else:
            self.reply("502 not implemented")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--parent-pid", type=int, default=0)
    ap.add_argument("--refuse-epsv", action="store_true")
    ap.add_argument("--refuse-active", action="store_true")
    ap.add_argument("--silent-after", type=int, default=-1)
    ap.add_argument("--silent-quit", action="store_true")
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--listing", default="plain")
    ap.add_argument("--cwd-delay", type=int, default=0)
    ap.add_argument("--log", default="")
    ap.add_argument("--silent-on", default="")
    ap.add_argument("--silent-after-listings", type=int, default=-1)
    ap.add_argument("--stray-greeting", action="store_true")
    ap.add_argument("--double-cwd", action="store_true")
    ap.add_argument("--refuse-mkd", action="store_true")
    ap.add_argument("--tls-cert", default="")
    ap.add_argument("--tls-key", default="")
    ap.add_argument("--file-size", type=int, default=-1)
    ap.add_argument("--cut-retr", type=int, default=-1)
    ap.add_argument("--trickle-ms", type=int, default=0)
    ap.add_argument("--pause-after", type=int, default=-1)
    ap.add_argument("--pause-ms", type=int, default=0)
    ap.add_argument("--active-from", default="")
    ap.add_argument("--no-active-connect", action="store_true")
    ap.add_argument("--clear-data", action="store_true")
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    watch_parent(args.parent_pid)
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    write_port(args.port_file, sock.getsockname()[1])
    number = 0
    while True:
        conn, _ = sock.accept()
        number += 1
        Session(conn, args, number).start()


if __name__ == "__main__":
    main()
