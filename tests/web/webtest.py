"""Shared start-up of the web tests: a demo installation and a skorna-web serving it."""
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time


class WebServer:
    def __init__(self, web, cli, extra=()):
        self.web, self.cli = web, cli
        self.tmp = tempfile.mkdtemp(prefix="skorna-web-test-")
        self.dir = os.path.join(self.tmp, "installation")
        subprocess.run([cli, "demo", self.dir], check=True, stdout=subprocess.DEVNULL)
        self.log = open(os.path.join(self.tmp, "server.log"), "w+")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
        self.proc = subprocess.Popen([web, "--dir", self.dir, "--listen", "127.0.0.1:0", *extra],
                                     stderr=self.log, env=env)
        self.port = None
        deadline = time.time() + 20
        while time.time() < deadline and self.port is None:
            self.log.seek(0)
            m = re.search(r"https?://\S+:(\d+) \(", self.log.read())
            if m:
                self.port = int(m.group(1))
            elif self.proc.poll() is not None:
                break
            else:
                time.sleep(0.05)
        if self.port is None:
            self.log.seek(0)
            raise RuntimeError("skorna-web did not start: " + self.log.read())
        self.base = "http://127.0.0.1:%d" % self.port

    def log_text(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def snapshot(self):
        """Every file of the installation with its size and time: a write shows."""
        out = {}
        for root, _, files in os.walk(self.dir):
            for f in files:
                p = os.path.join(root, f)
                st = os.stat(p)
                out[p] = (st.st_size, st.st_mtime_ns)
        return out

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def raw(port, data, timeout=5.0):
    """Sends raw bytes, returns everything the server answers until it closes or goes quiet. The
    header "Host: t" becomes the server's own name."""
    data = data.replace(b"Host: t\r\n", b"Host: 127.0.0.1:%d\r\n" % port)
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        chunks = []
        try:
            while True:
                c = s.recv(65536)
                if not c:
                    break
                chunks.append(c)
                if b"\r\n\r\n" in b"".join(chunks) and b"Connection: close" not in b"".join(chunks):
                    head, _, body = b"".join(chunks).partition(b"\r\n\r\n")
                    m = re.search(rb"Content-Length: (\d+)", head)
                    if m and len(body) >= int(m.group(1)):
                        break
        except socket.timeout:
            pass
        return b"".join(chunks)


def status(answer):
    m = re.match(rb"HTTP/1\.1 (\d{3}) ", answer)
    return int(m.group(1)) if m else None
