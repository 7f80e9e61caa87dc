#!/usr/bin/python3
"""An SFTP subsystem for sshd that serves one scripted folder, for the client's fault tests.

sshd runs it in place of its own file server (Subsystem sftp); it speaks version 3 on stdin
and stdout. The folder "/" holds "ok.htm", an entry whose name is --long-name bytes long,
and "b.htm", all in one READDIR answer; every file is 3 bytes. Anything else is refused.
"""

import argparse
import struct
import sys


def u32(v):
    return struct.pack(">I", v)


def string(b):
    return u32(len(b)) + b


def attrs(directory, size):
    perm = 0o040755 if directory else 0o100644
    return u32(0x1 | 0x4 | 0x8) + struct.pack(">Q", size) + u32(perm) + u32(0) + u32(1700000000)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--long-name", type=int, default=4096)
    args = ap.parse_args()
    rd, wr = sys.stdin.buffer, sys.stdout.buffer

    def send(ptype, payload):
        wr.write(u32(len(payload) + 1) + bytes([ptype]) + payload)
        wr.flush()

    def status(rid, code, msg=b""):
        send(101, u32(rid) + u32(code) + string(msg) + string(b""))

    names = [b"ok.htm", b"x" * args.long_name, b"b.htm"]
    listed = {}
    while True:
        head = rd.read(4)
        if len(head) < 4:
            return
        body = rd.read(struct.unpack(">I", head)[0])
        ptype, rest = body[0], body[1:]
        if ptype == 1:  # INIT
            send(2, u32(3))
            continue
        rid = struct.unpack(">I", rest[:4])[0]
        arg = rest[4:]
        path = arg[4:4 + struct.unpack(">I", arg[:4])[0]] if len(arg) >= 4 else b""
        if ptype == 16:  # REALPATH
            send(104, u32(rid) + u32(1) + string(b"/") + string(b"/") + attrs(True, 0))
        elif ptype in (17, 7):  # STAT, LSTAT
            if path in (b"/", b"/."):
                send(105, u32(rid) + attrs(True, 0))
            elif path.rsplit(b"/", 1)[-1] in names:
                send(105, u32(rid) + attrs(False, 3))
            else:
                status(rid, 2, b"no such file")
        elif ptype == 11:  # OPENDIR
            listed[b"d"] = False
            send(102, u32(rid) + string(b"d"))
        elif ptype == 12:  # READDIR
            if listed.get(b"d"):
                status(rid, 1)
                continue
            listed[b"d"] = True
            entries = b"".join(string(n) + string(b"-rw-r--r-- 1 u g 3 Jan 1 00:00 " + n) + attrs(False, 3) for n in names)
            send(104, u32(rid) + u32(len(names)) + entries)
        elif ptype == 4:  # CLOSE
            status(rid, 0)
        else:
            status(rid, 8, b"not here")


if __name__ == "__main__":
    main()
