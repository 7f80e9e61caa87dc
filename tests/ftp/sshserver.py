#!/usr/bin/python3
"""A loopback SFTP server for the tests: OpenSSH's sshd with its own configuration.

Everything lives under --dir: the host key (made once, or again with --new-host-key), the
sshd configuration and the authorized key file. The server listens on 127.0.0.1 and a free
port and serves one user:
  - as root, a user of its own ("sftptest", with the password from SFTP_TEST_PASSWORD),
    made visible to sshd alone through private copies of /etc/passwd and /etc/shadow
    bind-mounted in a mount namespace of its own (with a private /run for sshd's
    privilege separation folder), so nothing of the machine changes;
  - otherwise (or where no mount namespace can be made) the user running it, by key only.
Once sshd is started, --port-file gets "PORT USER PASSWORD-LOGIN(0/1)". Ends on SIGTERM
(stopping sshd), or by itself when the process named by --parent-pid is gone.
"""

import argparse
import warnings
with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    import crypt
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import time

SSHD = "/usr/sbin/sshd"


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def listens(pid, port):
    """Whether process pid holds a socket listening on 127.0.0.1:port."""
    inodes = set()
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
        with open("/proc/net/tcp") as f:
            next(f)
            for line in f:
                fields = line.split()
                local, state, inode = fields[1], fields[3], fields[9]
                if state == "0A" and int(local.split(":")[1], 16) == port and inode in inodes:
                    return True
    except OSError:
        pass
    return False


def keygen(path, kind="ed25519"):
    for p in (path, path + ".pub"):
        if os.path.exists(p):
            os.remove(p)
    subprocess.run(["ssh-keygen", "-q", "-t", kind, "-N", "", "-f", path],
                   check=True, stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--home", required=True, help="the user's home folder (the served tree)")
    ap.add_argument("--authorized-keys", required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--parent-pid", type=int, default=0)
    ap.add_argument("--new-host-key", action="store_true")
    ap.add_argument("--sftp-subsystem", default="internal-sftp",
                    help="the command sshd runs as its file server (its own by default)")
    args = ap.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    host_key = os.path.join(args.dir, "host_ed25519")
    if args.new_host_key or not os.path.exists(host_key):
        keygen(host_key)

    # As root, but only where a private mount namespace can be had.
    root = os.geteuid() == 0 and subprocess.run(
        ["unshare", "--mount", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    password = os.environ.get("SFTP_TEST_PASSWORD", "secret")
    if root:
        user = "sftptest"
        passwd = os.path.join(args.dir, "passwd")
        shadow = os.path.join(args.dir, "shadow")
        shutil.copyfile("/etc/passwd", passwd)
        shutil.copyfile("/etc/shadow", shadow)
        with open(passwd, "a") as f:
            f.write("%s:x:0:0:SFTP test:%s:/bin/sh\n" % (user, args.home))
        with open(shadow, "a") as f:
            f.write("%s:%s:19000:0:99999:7:::\n" % (user, crypt.crypt(password, crypt.mksalt(crypt.METHOD_SHA512))))
        os.chmod(shadow, 0o600)
    else:
        user = pwd.getpwuid(os.geteuid()).pw_name

    def start_sshd(port):
        config = os.path.join(args.dir, "sshd_config")
        with open(config, "w") as f:
            f.write("\n".join([
                "Port %d" % port,
                "ListenAddress 127.0.0.1",
                "HostKey %s" % host_key,
                "PidFile none",
                "UsePAM no",
                "StrictModes no",
                "PermitRootLogin yes",
                "PubkeyAuthentication yes",
                "PasswordAuthentication %s" % ("yes" if root else "no"),
                "KbdInteractiveAuthentication no",
                "AuthorizedKeysFile %s" % args.authorized_keys,
                "Subsystem sftp %s" % args.sftp_subsystem,
                "MaxStartups 100",
                "MaxSessions 100",
                "LogLevel FATAL",
                "",
            ]))
        if root:
            cmd = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                   'mount --bind "$1" /etc/passwd && mount --bind "$2" /etc/shadow'
                   ' && mount -t tmpfs -o mode=755 tmpfs /run && mkdir -m 755 /run/sshd'
                   ' && exec "$3" -D -e -f "$4"',
                   "sh", passwd, shadow, SSHD, config]
        else:
            cmd = [SSHD, "-D", "-e", "-f", config]
        return subprocess.Popen(cmd, stdout=subprocess.DEVNULL)

    # The port is free when chosen but another server may take it before sshd binds it; a
    # probe would then reach that server. Ready is when this very sshd (the same process,
    # through the exec chain) holds the listening socket; a lost race tries another port.
    child = None
    for _ in range(10):
        port = free_port()
        child = start_sshd(port)
        deadline = time.time() + 20
        while time.time() < deadline and child.poll() is None and not listens(child.pid, port):
            time.sleep(0.05)
        if child.poll() is None and listens(child.pid, port):
            break
        if child.poll() is None:
            child.kill()
            child.wait()
        child = None
    if child is None:
        return 1

    def stop(*_):
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(5)
            except subprocess.TimeoutExpired:
                child.kill()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)

    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("%d %s %d\n" % (port, user, 1 if root else 0))
    os.replace(tmp, args.port_file)

    while True:
        if child.poll() is not None:
            return 1
        if args.parent_pid > 0:
            try:
                os.kill(args.parent_pid, 0)
            except ProcessLookupError:
                stop()
            except PermissionError:
                pass
        time.sleep(0.5)


if __name__ == "__main__":
    sys.exit(main())
