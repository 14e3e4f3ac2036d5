#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Callers on real telnet clients: the Debian telnet client, driven through a pseudo-terminal
# of this test's own, calls keldrun-admin host behind socat (the connection on standard
# input and output, no terminal between) and behind a board stand-in that hands the host
# the socket in a DOOR32.SYS. Each session finds a call sign (mistyped and mended with
# Backspace), pages a list and leaves; one caller hangs up in the middle, one is hung up on
# by the board (SIGHUP), one sits idle past the limit, one runs out of time. Afterwards the
# state file is the one the last completed run wrote, and no door process is left.
#
#   check_telnet_sessions.py KELDRUN_ADMIN KELDRUN_DOOR SOURCE_DIR
#
# Exit status 0 when every check passed, 1 when one failed, 77 when telnet or socat is
# missing (scripts/setup.sh installs them).
import os
import pty
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time

ADMIN, DOOR, SOURCE = (os.path.abspath(arg) for arg in sys.argv[1:4])
HERE = os.path.dirname(os.path.abspath(__file__))
WAIT = 10.0  # seconds any one expected text may take to appear
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)
    return condition


# ---- the door installation ---------------------------------------------------------------

def install(root):
    os.makedirs(os.path.join(root, "door"))
    for sub in ("host", "state", "db"):
        os.makedirs(os.path.join(root, sub))
    door = os.path.join(root, "door", "keldrun")
    os.symlink(DOOR, door)
    catalogue = os.path.join(SOURCE, "data", "catalogues", "english.cat")
    with open(door + ".CFG", "w", newline="") as out:
        out.write("".join(v + "\r\n" for v in (root + "/host/HOST.CFG", root + "/state/",
                                               root + "/db/", "20", catalogue)))
    host_lines = ["# client test board", "one", "two", "three", "Client Test BBS", root + "/host/",
                  "six", "seven", "eight", "nine", "ten", "the sysop", "the message base"]
    with open(os.path.join(root, "host", "HOST.CFG"), "w", newline="") as out:
        out.write("".join(v + "\r\n" for v in host_lines))
    # A modern board has no INF.SYS of its own: an empty one serves.
    open(os.path.join(root, "host", "INF.SYS"), "wb").close()
    rows = ["W1AW|E|HIRAM|PERCY|M|225 MAIN ST|NEWINGTON|CT|06111||||||"]
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    for n in range(30):
        call = "K1Q" + letters[n // 26] + letters[n % 26]
        rows.append(f"{call}|G|PAGER|ANN|Q|{n + 1} ELM ST|NEWINGTON|CT|06111||||||")
    with open(os.path.join(root, "records.txt"), "w") as out:
        out.write("".join(row + "\n" for row in rows))
    built = subprocess.run([ADMIN, "build", "--no-progress", os.path.join(root, "records.txt"),
                            os.path.join(root, "db")], capture_output=True, text=True)
    if built.returncode != 0:
        print(built.stdout + built.stderr)
        sys.exit(1)
    return door


def door32_sys(path, real_name="Jo Sysop"):
    lines = ["0", "0", "38400", "Client Test", "1", real_name, "Sparky", "100", "60", "1", "1"]
    with open(path, "w", newline="") as out:
        out.write("".join(line + "\r\n" for line in lines))


def door_processes(root):
    """Processes whose command line names this installation's door."""
    found = []
    door = os.path.join(root, "door", "keldrun").encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        if words and words[0] == door:
            found.append(pid)
    return found


def settled_state(root):
    """The state file once the door run that printed the last prompt has ended: a run shows
    its answer before its new state takes the old one's place, so the caller can see the
    prompt an instant before the state file holds it."""
    check(wait_for(lambda: door_processes(root) == []), "the door run ends after its answer")
    return state_file(root)


def state_file(root):
    try:
        with open(os.path.join(root, "state", "SPARKY_1.1"), "rb") as f:
            return f.read()
    except OSError:
        return b""


# ---- a caller at a telnet client -----------------------------------------------------------

class Caller:
    """The telnet client on a pseudo-terminal of this test's own."""

    def __init__(self, port):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvp("telnet", ["telnet", "127.0.0.1", str(port)])
        self.screen = b""
        self.seen = 0  # how much of the screen the last expect consumed

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            return None
        self.screen += data
        return True

    def expect(self, text, timeout=WAIT):
        """Waits until `text` (bytes) shows after what the last expect saw."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.screen.find(text, self.seen)
            if at >= 0:
                self.seen = at + len(text)
                return True
            left = deadline - time.monotonic()
            if left <= 0 or self.read(left) is None:
                at = self.screen.find(text, self.seen)
                if at >= 0:
                    self.seen = at + len(text)
                    return True
                print(f"--- waited for {text!r}; the screen since:\n"
                      f"{self.screen[self.seen:].decode('latin-1')!r}", flush=True)
                return False

    def type(self, keys):
        for key in keys:
            os.write(self.fd, key.encode("latin-1"))
            time.sleep(0.02)  # a person's typing, one key at a time

    def drain(self, timeout=1.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.read(deadline - time.monotonic()) is None:
                return

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


BACKSPACE = "\x7f"  # what a terminal's Backspace key sends
ENTER = "\r"


def welcome_and_call_sign(caller, what):
    check(caller.expect(b"Welcome to the call-sign directory of Client Test BBS, Jo Sysop ()."),
          what + ": the welcome names the caller from the drop file")
    check(caller.expect(b"Command: "), what + ": main menu")
    caller.type("c" + ENTER)
    check(caller.expect(b"B goodbye: "), what + ": call-sign prompt")
    caller.type("w1ax" + BACKSPACE + "w" + ENTER)
    # The host echoes the keys and erases on the screen; the door gets W1AW.
    check(caller.expect(b"w1ax\b \bw\r\n"), what + ": echo and erase on the screen")
    check(caller.expect(b"W1AW     E\r\nPERCY M HIRAM\r\n225 MAIN ST\r\n"),
          what + ": the call sign is found, its lines end in CR LF")
    check(caller.expect(b"B goodbye: "), what + ": call-sign prompt again")


def page_a_list(caller, root, what):
    caller.type("z" + ENTER)
    check(caller.expect(b"B goodbye: "), what + ": ZIP prompt")
    caller.type("06111" + ENTER)
    check(caller.expect(b"A or Enter more"), what + ": first page of the ZIP list")
    check(caller.expect(b"B goodbye: "), what + ": more prompt")
    first = caller.screen
    caller.type(ENTER)
    check(caller.expect(b"K1QBD"), what + ": the second page shows the last station")
    check(caller.expect(b"B goodbye: "), what + ": the ZIP prompt after the list's end")
    check(b"K1QBD" not in first, what + ": the last station was not on the first page")
    return settled_state(root)


def leave(caller, what):
    caller.type("m" + ENTER)
    check(caller.expect(b"Thank you for using the call-sign directory of Client Test BBS."),
          what + ": farewell")
    check(caller.expect(b"Connection closed by foreign host."), what + ": the line is closed")


def wait_for(predicate, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


# ---- behind socat: standard input and output, no terminal ----------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    """True when a socket listens on 127.0.0.1:port (from /proc/net/tcp, state 0A)."""
    with open("/proc/net/tcp") as f:
        for row in f.read().splitlines()[1:]:
            fields = row.split()
            if fields[1] == f"0100007F:{port:04X}" and fields[3] == "0A":
                return True
    return False


def behind_socat(root, door, name, host_options, session):
    port = free_port()
    node = os.path.join(root, name)
    os.makedirs(node)
    door32_sys(os.path.join(node, "door32.sys"))
    command = " ".join([ADMIN, "host", "--door", door, "--dropfile", node + "/door32.sys"] +
                       host_options)
    err = open(os.path.join(node, "host.err"), "wb")
    # The host's standard error is socat's own, here a file.
    relay = subprocess.Popen(["socat", f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr",
                              f"EXEC:{command}"], stderr=err)
    check(wait_for(lambda: listening(port)), name + ": socat listens")
    caller = Caller(port)
    check(caller.expect(b"Escape character is '^]'."), name + ": connected")
    connected_at = caller.seen
    # The client's own line mode until it is told otherwise: switch it as a caller would. The
    # escape character works once the client has set up its terminal, which it does after
    # printing the line above: it makes ^] an end of line there, so that it reads it at once.
    # Typed before that, ^] would wait in the terminal's line as a plain character.
    check(wait_for(lambda: termios.tcgetattr(caller.fd)[6][termios.VEOL] == b"\x1d"),
          name + ": telnet has set up its terminal")
    caller.type("\x1d")
    check(caller.expect(b"telnet> "), name + ": telnet's command prompt")
    caller.type("mode character" + ENTER)
    check(wait_for(lambda: not termios.tcgetattr(caller.fd)[3] & termios.ICANON),
          name + ": telnet in character mode")
    # The host starts the door as soon as the caller is connected, so its welcome may show
    # before the client's command prompt as well as after: the session reads from the start.
    caller.seen = connected_at
    session(caller, node)
    caller.close()
    try:
        relay.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        relay.kill()
        check(False, name + ": socat ended with the session")
    err.close()
    with open(os.path.join(node, "host.err"), "rb") as f:
        return f.read().decode("latin-1")


# ---- behind the board stand-in: the socket in DOOR32.SYS ------------------------------------

def behind_board(root, door, name, host_options, session):
    node = os.path.join(root, name)
    os.makedirs(node)
    board = subprocess.Popen([sys.executable, os.path.join(HERE, "board_stand_in.py"),
                              "--admin", ADMIN, "--node-dir", node, "--", "--door", door] +
                             host_options)
    port_file = os.path.join(node, "port")
    if not check(wait_for(lambda: os.path.exists(port_file)), name + ": the board listens"):
        board.kill()
        return "", None
    with open(port_file) as f:
        port = int(f.read())
    caller = Caller(port)
    session(caller, node)
    caller.drain(0.5)
    caller.close()
    try:
        board.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        board.kill()
        check(False, name + ": the board's door returned")
    status = None
    if os.path.exists(os.path.join(node, "host.status")):
        with open(os.path.join(node, "host.status")) as f:
            status = int(f.read())
    with open(os.path.join(node, "host.err"), "rb") as f:
        return f.read().decode("latin-1"), status


def host_pid(node):
    with open(os.path.join(node, "host.pid")) as f:
        return int(f.read())


def main():
    for tool in ("telnet", "socat"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed (scripts/setup.sh installs it): skipped")
            return 77
    root = tempfile.mkdtemp(prefix="keldrun-clients-")
    try:
        door = install(root)
        kept = {}

        # 1. socat, a whole session.
        def whole(caller, node, name="socat session"):
            welcome_and_call_sign(caller, name)
            kept["socat"] = page_a_list(caller, root, name)
            leave(caller, name)
        err = behind_socat(root, door, "socat-session", [], whole)
        check("keldrun-admin host: session ended with status 0\n" in err,
              "socat session: host's last word " + repr(err))
        check(state_file(root) == kept.get("socat"),
              "socat session: the state file is the one the last run wrote")
        check(len(state_file(root)) == 98 and state_file(root)[0] == 10,
              "socat session: the state file holds the ZIP prompt (state 10)")
        check(door_processes(root) == [], "socat session: no door process left")

        # 2. socat, the caller hangs up in the middle (the client is killed).
        def hang_up(caller, node, name="socat hang-up"):
            welcome_and_call_sign(caller, name)
            caller.type("z" + ENTER)
            check(caller.expect(b"B goodbye: "), name + ": ZIP prompt")
            kept["hang-up"] = settled_state(root)
            caller.type("061")  # half a line typed, then the line drops
            check(caller.expect(b"061"), name + ": echo")
        err = behind_socat(root, door, "socat-hang-up", [], hang_up)
        check("keldrun-admin host: the caller hung up (end of input), session ended\n" in err,
              "socat hang-up: host's last word " + repr(err))
        check(state_file(root) == kept.get("hang-up") and state_file(root)[0] == 10,
              "socat hang-up: the state file is the one the last completed run wrote")
        check(door_processes(root) == [], "socat hang-up: no door process left")

        # 3. the board stand-in, a whole session; the host opens the telnet negotiation, so
        # the client is in character mode without being told.
        def board_whole(caller, node, name="board session"):
            welcome_and_call_sign(caller, name)
            kept["board"] = page_a_list(caller, root, name)
            leave(caller, name)
        err, status = behind_board(root, door, "board-session", [], board_whole)
        check(status == 0, f"board session: host ended with status {status}")
        check(err.endswith("keldrun-admin host: session ended with status 0\n"),
              "board session: host's last word " + repr(err))
        check(state_file(root) == kept.get("board"),
              "board session: the state file is the one the last run wrote")
        check(door_processes(root) == [], "board session: no door process left")

        # 4. the board stand-in hangs up on the caller mid-way (SIGHUP to the host).
        def board_hang_up(caller, node, name="board SIGHUP"):
            welcome_and_call_sign(caller, name)
            caller.type("z" + ENTER)
            check(caller.expect(b"B goodbye: "), name + ": ZIP prompt")
            kept["sighup"] = settled_state(root)
            caller.type("06")
            check(caller.expect(b"06"), name + ": echo")
            os.kill(host_pid(node), signal.SIGHUP)
            check(caller.expect(b"Connection closed by foreign host."),
                  name + ": the line is closed")
        err, status = behind_board(root, door, "board-sighup", [], board_hang_up)
        check(status == 0, f"board SIGHUP: host ended with status {status}")
        check("keldrun-admin host: the caller hung up (hang-up signal), session ended\n" in err,
              "board SIGHUP: host's last word " + repr(err))
        check(state_file(root) == kept.get("sighup") and state_file(root)[0] == 10,
              "board SIGHUP: the state file is the ZIP prompt's, the last completed run")
        check(door_processes(root) == [], "board SIGHUP: no door process left")

        # 5. the board stand-in, a caller who types nothing: three seconds' idle limit.
        def idle(caller, node, name="board idle"):
            check(caller.expect(b"Command: "), name + ": main menu")
            started = time.monotonic()
            check(caller.expect(b"Are you still there? The session ends in 2 seconds unless you "
                                b"type something.\r\n"), name + ": warning")
            check(caller.expect(b"Command: "), name + ": the prompt shown again")
            check(caller.expect(b"Nothing was typed for too long: the session is over.\r\n"),
                  name + ": the end")
            elapsed = time.monotonic() - started
            check(2.5 < elapsed < 10, f"{name}: ended after {elapsed:.1f} s of a 3 s limit")
            check(caller.expect(b"Connection closed by foreign host."), name + ": line closed")
        err, status = behind_board(root, door, "board-idle", ["--idle", "0.05"], idle)
        check(status == 0, f"board idle: host ended with status {status}")
        check(err.endswith("keldrun-admin host: nothing typed for the idle limit, session ended\n"),
              "board idle: host's last word " + repr(err))
        check(door_processes(root) == [], "board idle: no door process left")

        # 6. the board stand-in, a time limit of 2.4 seconds that typing does not put off.
        def time_up(caller, node, name="board time limit"):
            check(caller.expect(b"Command: "), name + ": main menu")
            started = time.monotonic()
            caller.type("?")  # a key half-way through a line
            check(caller.expect(b"Your time is nearly up: the session ends in 2 seconds.\r\n"),
                  name + ": warning")
            check(caller.expect(b"Command: ?"), name + ": the prompt and the typed key again")
            check(caller.expect(b"Your time is up: the session is over.\r\n"), name + ": the end")
            elapsed = time.monotonic() - started
            check(2 < elapsed < 10, f"{name}: ended after {elapsed:.1f} s of a 2.4 s limit")
            check(caller.expect(b"Connection closed by foreign host."), name + ": line closed")
        err, status = behind_board(root, door, "board-time",
                                   ["--idle", "0", "--time-limit", "0.04"], time_up)
        check(status == 0, f"board time limit: host ended with status {status}")
        check(err.endswith("keldrun-admin host: the caller's time ran out, session ended\n"),
              "board time limit: host's last word " + repr(err))
        check(door_processes(root) == [], "board time limit: no door process left")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("all telnet sessions passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
