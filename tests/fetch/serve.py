# SPDX-License-Identifier: MIT
# A small HTTP server on 127.0.0.1 for the download tests: serves the files of ROOT with
# their modification times (and answers If-Modified-Since with 304, as the standard library's
# file handler does), logs every request, and misbehaves on request: the paths listed in the
# file CUT are sent with their whole length announced but only half their bytes before the
# connection is closed, and the paths listed in FLAKY answer 503 to their first request.
# It writes the port it listens on to PORT_FILE and stops by itself after LIFETIME seconds.
# Usage: serve.py ROOT PORT_FILE LOG CUT FLAKY LIFETIME
import functools
import http.server
import os
import sys
import threading

root, port_file, log_path, cut_path, flaky_path, lifetime = sys.argv[1:7]
failed_once = set()


def listed(path_file, path):
    try:
        with open(path_file) as f:
            return path in (line.strip() for line in f)
    except FileNotFoundError:
        return False


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        pass

    def log_request(self, code="-", size="-"):
        with open(log_path, "a") as log:
            log.write(f"{self.command} {self.path} {code}\n")

    def do_GET(self):
        if listed(flaky_path, self.path) and self.path not in failed_once:
            failed_once.add(self.path)
            self.send_error(503, "try again")
            return
        if listed(cut_path, self.path):
            file_path = os.path.join(root, self.path.lstrip("/"))
            with open(file_path, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Last-Modified",
                             self.date_time_string(int(os.stat(file_path).st_mtime)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        super().do_GET()


server = http.server.ThreadingHTTPServer(
    ("127.0.0.1", 0), functools.partial(Handler, directory=root))
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
threading.Timer(float(lifetime), server.shutdown).start()
server.serve_forever()
