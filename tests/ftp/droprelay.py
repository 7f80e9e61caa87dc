#!/usr/bin/python3
"""A TCP relay on loopback that can cut every connection it carries at a byte.

Listens on 127.0.0.1 and a port the system picks (written to --port-file once it
listens) and relays each connection to 127.0.0.1:--target. Ends on SIGTERM, or by itself
when the process named by --parent-pid is gone.

--arm-file F holds "up N" or "down N" (or nothing): once that many more bytes have gone
from the client to the server (up) or from the server to the client (down), counted from
the first data after F changed, every relayed connection is reset at once. A cut is made
once per change of F; the connections that follow are relayed whole. "down N pause MS"
(or "up ...") holds that direction still for MS milliseconds at that byte instead, and then
relays the rest.
"""

import argparse
import os
import signal
import socket
import struct
import sys
import threading
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", type=int, required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--arm-file", required=True)
    ap.add_argument("--parent-pid", type=int, default=0)
    args = ap.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    if args.parent_pid > 0:
        def watch():
            while True:
                try:
                    os.kill(args.parent_pid, 0)
                except ProcessLookupError:
                    os._exit(0)
                except PermissionError:
                    pass
                time.sleep(0.5)
        threading.Thread(target=watch, daemon=True).start()

    lock = threading.Lock()
    state = {"stamp": None, "dir": None, "left": -1, "pause": 0}
    live = set()

    def arm_stamp():
        try:
            st = os.stat(args.arm_file)
            return (st.st_mtime_ns, st.st_size, st.st_ino)
        except OSError:
            return None

    def cut_all():
        for s in list(live):
            try:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def room(direction, n):
        """How many of n bytes going in direction may pass, and whether the cut follows them."""
        with lock:
            stamp = arm_stamp()
            if stamp != state["stamp"]:
                state["stamp"] = stamp
                state["dir"], state["left"], state["pause"] = None, -1, 0
                try:
                    with open(args.arm_file) as f:
                        parts = f.read().split()
                    if len(parts) in (2, 4):
                        state["dir"], state["left"] = parts[0], int(parts[1])
                    if len(parts) == 4 and parts[2] == "pause":
                        state["pause"] = int(parts[3])
                except (OSError, ValueError):
                    pass
            if state["dir"] != direction or state["left"] < 0:
                return n, False
            take = min(n, state["left"])
            state["left"] -= take
            if state["left"] > 0:
                return take, False
            pause = state["pause"]
            state["dir"], state["left"], state["pause"] = None, -1, 0
            return take, (pause if pause > 0 else True)

    def pump(src, dst, direction, pair):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                take, cut = room(direction, len(data))
                if take > 0:
                    dst.sendall(data[:take])
                if cut is not True and cut:
                    time.sleep(cut / 1000.0)
                    dst.sendall(data[take:])
                    continue
                if cut:
                    cut_all()
                    break
        except OSError:
            pass
        for s in pair:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def serve(client):
        try:
            server = socket.create_connection(("127.0.0.1", args.target))
        except OSError:
            client.close()
            return
        pair = (client, server)
        live.update(pair)
        t = threading.Thread(target=pump, args=(server, client, "down", pair), daemon=True)
        t.start()
        pump(client, server, "up", pair)
        t.join()
        live.difference_update(pair)
        for s in pair:
            s.close()

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d\n" % sock.getsockname()[1])
    os.replace(tmp, args.port_file)
    while True:
        conn, _ = sock.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
