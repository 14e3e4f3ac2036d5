#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A small stand-in for a board that hands its doors the caller's socket, as DOOR32.SYS
# describes: it listens on 127.0.0.1, accepts one telnet connection, writes a DOOR32.SYS
# naming the connection's descriptor (line 1 = 2, line 2 the handle) and starts
# `keldrun-admin host --dropfile` with that descriptor inherited, then waits for it.
#
#   board_stand_in.py --admin PATH --node-dir DIR [--real-name NAME] [--minutes N]
#                     [-- HOST-OPTION...]
#
# DIR receives port (the port listened on, once listening), door32.sys, host.pid,
# host.err (the host's standard error) and host.status (its exit status, once it ended).
import argparse
import os
import socket
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--admin", required=True)
    parser.add_argument("--node-dir", required=True)
    parser.add_argument("--real-name", default="Jo Sysop")
    parser.add_argument("--minutes", default="60")
    parser.add_argument("host_options", nargs="*")
    args = parser.parse_args()
    node = args.node_dir

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(os.path.join(node, "port.tmp"), "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.rename(os.path.join(node, "port.tmp"), os.path.join(node, "port"))

    connection, _ = listener.accept()
    listener.close()
    handle = connection.fileno()
    dropfile = os.path.join(node, "door32.sys")
    lines = ["2", str(handle), "38400", "Stand-in Board 1.0", "1", args.real_name, "Sparky",
             "100", args.minutes, "1", "1"]
    with open(dropfile, "w", newline="") as out:
        out.write("".join(line + "\r\n" for line in lines))
    with open(os.path.join(node, "host.err"), "wb") as err:
        host = subprocess.Popen([args.admin, "host", "--dropfile", dropfile] + args.host_options,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                                pass_fds=[handle])
        with open(os.path.join(node, "host.pid"), "w") as out:
            out.write(str(host.pid))
        status = host.wait()
    # The board hangs up once the door returns.
    connection.close()
    with open(os.path.join(node, "host.status"), "w") as out:
        out.write(str(status))
    return 0


if __name__ == "__main__":
    sys.exit(main())
