"""skorna-web alone: hostile and malformed requests, traversal, idle connections, read-only."""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from webtest import WebServer, raw, status

WEB, CLI = sys.argv[1], sys.argv[2]
# The server's lines on the terminal follow the locale; the tests read them in English.
os.environ["LC_ALL"] = "C.UTF-8"


class Hostile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = WebServer(WEB, CLI)
        cls.before = cls.s.snapshot()

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def get(self, target, method=b"GET", extra=b""):
        return raw(self.s.port, method + b" " + target + b" HTTP/1.1\r\nHost: t\r\n" + extra + b"\r\n")

    def test_pages_answer_with_security_headers(self):
        a = self.get(b"/")
        self.assertEqual(status(a), 200)
        for h in (b"Content-Security-Policy: default-src 'self'", b"X-Content-Type-Options: nosniff",
                  b"X-Frame-Options: DENY"):
            self.assertIn(h, a)
        self.assertNotIn(b"http://", a.partition(b"\r\n\r\n")[2])  # nothing from outside
        self.assertIn("Перегляд електричних схем".encode(), a)

    def test_a_foreign_host_name_is_refused_on_loopback(self):
        for host in (b"evil.example:%d" % self.s.port, b"127.0.0.1.evil.example", b""):
            a = raw(self.s.port, b"GET /api/squares?c=101&s=s HTTP/1.0\r\nHost: " + host + b"\r\n\r\n")
            self.assertEqual(status(a), 421, host)
        a = raw(self.s.port, b"GET / HTTP/1.1\r\nHost: localhost:%d\r\n\r\n" % self.s.port)
        self.assertEqual(status(a), 200)

    def test_detail_scheme_and_pdf_of_the_view(self):
        dump = json.loads(subprocess.run([CLI, "dump", os.path.join(self.s.dir, "vesk101", "ss101.shm"), "--dir",
                                          self.s.dir + "/"], check=True, capture_output=True, text=True).stdout)
        device = next(o for o in dump["objects"] if o.get("EqCode", 0) >= 800)
        x, y = device["Origin"]
        hit = json.loads(self.get(b"/api/hit?c=101&s=s&x=%d&y=%d" % (x + 2, y + 2)).partition(b"\r\n\r\n")[2])
        self.assertEqual(hit["detail"], device["EqCode"])
        a = self.get(b"/scheme?c=101&s=d&n=%d" % device["EqCode"])
        self.assertEqual(status(a), 200)
        a = self.get(b"/api/pdf?c=101&s=s&z=50&x=0&y=0&w=400&h=300")
        self.assertEqual(status(a), 200)
        self.assertIn(b"Content-Disposition: attachment", a)
        self.assertTrue(a.partition(b"\r\n\r\n")[2].startswith(b"%PDF"))

    def test_only_get_and_head(self):
        for m in (b"POST", b"PUT", b"DELETE", b"OPTIONS", b"TRACE", b"PATCH", b"BREW"):
            a = self.get(b"/", m, b"Content-Length: 0\r\n")
            self.assertEqual(status(a), 405, m)
            self.assertIn(b"Allow: GET, HEAD", a)
        a = self.get(b"/", b"HEAD")
        self.assertEqual(status(a), 200)
        self.assertEqual(a.partition(b"\r\n\r\n")[2], b"")

    def test_no_request_reaches_a_file(self):
        bad = [b"/%2e%2e/%2e%2e/etc/passwd", b"/%252e%252e/%252e%252e/etc/passwd", b"/static/../../etc/passwd",
               b"/static/%2e%2e%2fapp.js", b"/%00", b"/scheme%00", b"/..%5c..%5cwin.ini", b"//etc/passwd",
               b"/etc/passwd", b"/option.ini", b"/session.ini", b"/vesk101/ss101.shm", b"/static/app.js%00.png",
               b"/api/picture?c=../../etc&s=s&z=100&x=0&y=0&w=10&h=10",
               b"/api/picture?c=%2e%2e%2f%2e%2e&s=s&z=100&x=0&y=0&w=10&h=10",
               b"/api/squares?c=101&s=p&n=999", b"/api/squares?c=101&s=d&n=5", b"/api/squares?c=101&s=x",
               b"/scheme?c=/etc/passwd&s=s", b"/api/squares?c=101%00&s=s"]
        for t in bad:
            a = self.get(t)
            self.assertIn(status(a), (400, 404), t)
            self.assertNotIn(b"root:", a, t)

    def test_malformed_and_oversized(self):
        cases = [(b"GET /" + b"a" * 10000 + b" HTTP/1.1\r\nHost: t\r\n\r\n", 414),
                 (b"GET / HTTP/1.1\r\nHost: t\r\n" + b"X-A: " + b"b" * 20000 + b"\r\n\r\n", 431),
                 (b"GET / HTTP/1.1\r\nHost: t\r\n" + b"".join(b"X-%d: 1\r\n" % i for i in range(100)) + b"\r\n", 431),
                 (b"\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 400),
                 (b"GET / HTTP/1.1\r\n\r\n", 400),
                 (b"GET / HTTP/9.9\r\nHost: t\r\n\r\n", 505),
                 (b"GET / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n", 501),
                 (b"GET /api/picture?c=101&s=s&z=100&x=0&y=0&w=9000&h=9000 HTTP/1.1\r\nHost: t\r\n\r\n", 400)]
        for data, want in cases:
            self.assertEqual(status(raw(self.s.port, data)), want, data[:40])

    def test_idle_connections_do_not_stall_a_client(self):
        idle = []
        try:
            for i in range(100):
                c = socket.create_connection(("127.0.0.1", self.s.port), timeout=5)
                if i % 2:
                    c.sendall(b"GET / HTTP/1.1\r\nHo")  # a head that never ends
                idle.append(c)
            t = time.time()
            a = self.get(b"/api/squares?c=101&s=s")
            self.assertEqual(status(a), 200)
            self.assertLess(time.time() - t, 2.0)
        finally:
            for c in idle:
                c.close()

    def test_one_peer_cannot_take_every_connection(self):
        # Kept-alive connections of one address past its share make way for its newcomers, oldest
        # first; the newcomer is answered.
        held = []
        try:
            for _ in range(70):
                c = socket.create_connection(("127.0.0.1", self.s.port), timeout=5)
                c.sendall(b"GET /static/app.css HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % self.s.port)
                got = b""
                while b"\r\n\r\n" not in got or len(got.partition(b"\r\n\r\n")[2]) < 2048:
                    got += c.recv(65536)
                held.append(c)
            self.assertEqual(status(self.get(b"/api/squares?c=101&s=s")), 200)
            held[0].settimeout(5)
            self.assertEqual(held[0].recv(1), b"")  # the oldest was let go
            held[-1].sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % self.s.port)
            self.assertEqual(status(held[-1].recv(65536)), 200)  # the newest still answers
        finally:
            for c in held:
                c.close()

    def test_a_client_that_reads_nothing_is_not_queued_without_end(self):
        def rss_kb():
            with open("/proc/%d/status" % self.s.proc.pid) as f:
                return int(next(line for line in f if line.startswith("VmRSS:")).split()[1])

        before = rss_kb()
        c = socket.create_connection(("127.0.0.1", self.s.port), timeout=5)
        c.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        try:
            one = b"GET /static/app.js HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % self.s.port
            c.settimeout(3)
            try:
                c.sendall(one * 30000)  # their answers are some 400 MB
            except socket.timeout:
                pass  # the server stopped taking requests: what it holds is bounded
            time.sleep(1)
            self.assertEqual(status(self.get(b"/api/squares?c=101&s=s")), 200)
            # What the server holds is bounded (8 MB of answers); the sanitizers' own bookkeeping
            # adds to it in their build.
            self.assertLess(rss_kb() - before, 150 * 1024)
        finally:
            c.close()

    def test_installation_is_not_written(self):
        for t in (b"/", b"/?k=2&c=101", b"/scheme?c=101&s=s", b"/api/squares?c=101&s=s",
                  b"/api/picture?c=101&s=s&z=50&x=0&y=0&w=300&h=200", b"/api/find?c=101&s=s&q=1"):
            self.assertEqual(status(self.get(t)), 200, t)
        self.assertEqual(self.s.snapshot(), self.before)

    def test_one_log_line_per_request(self):
        self.get(b"/?probe=log")
        time.sleep(0.2)
        self.assertRegex(self.s.log_text(), r"GET /\?probe=log 200 \d+ \d+ms")


class Listening(unittest.TestCase):
    def test_network_address_needs_tls_and_users_or_insecure(self):
        r = subprocess.run([WEB, "--dir", "/nonexistent", "--listen", "0.0.0.0:0"], capture_output=True, text=True)
        self.assertEqual(r.returncode, 2)
        self.assertIn("needs --users and --cert/--key", r.stderr)

    @unittest.skipUnless(shutil.which("openssl"), "openssl is not installed")
    def test_tls_with_users(self):
        import warnings
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            import crypt
        import ssl
        tmp = tempfile.mkdtemp(prefix="skorna-web-tls-")
        try:
            key, cert, users = (os.path.join(tmp, n) for n in ("key.pem", "cert.pem", "users"))
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                            "-days", "2", "-subj", "/CN=127.0.0.1"], check=True, capture_output=True)
            with open(users, "w") as f:
                f.write("chief:" + crypt.crypt("слово", crypt.mksalt(crypt.METHOD_BLOWFISH, rounds=1 << 5)) + "\n")
            s = WebServer(WEB, CLI, ("--users", users, "--cert", cert, "--key", key))
            try:
                ctx = ssl.create_default_context()
                ctx.check_hostname = False
                ctx.verify_mode = ssl.CERT_NONE

                def get(auth):
                    with socket.create_connection(("127.0.0.1", s.port), timeout=5) as raw_sock:
                        with ctx.wrap_socket(raw_sock) as t:
                            t.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n" % s.port + auth + b"\r\n")
                            out = b""
                            while True:
                                c = t.recv(65536)
                                if not c:
                                    return out
                                out += c

                def basic(user, password):
                    return b"Authorization: Basic " + base64.b64encode((user + ":" + password).encode()) + b"\r\n"

                self.assertEqual(status(get(b"")), 401)
                self.assertIn(b"WWW-Authenticate: Basic", get(b""))
                self.assertEqual(status(get(basic("chief", "слов"))), 401)
                self.assertEqual(status(get(basic("nobody", "слово"))), 401)
                self.assertEqual(status(get(b"Authorization: Basic !!!\r\n")), 401)
                self.assertEqual(status(get(basic("chief", "слово"))), 200)
                # Plain HTTP on the TLS port gets nowhere.
                self.assertIsNone(status(raw(s.port, b"GET / HTTP/1.1\r\nHost: t\r\n\r\n", timeout=2)))
            finally:
                s.close()
        finally:
            shutil.rmtree(tmp, ignore_errors=True)

    def test_insecure_warns_at_start(self):
        s = WebServer(WEB, CLI, ("--listen", "0.0.0.0:0", "--insecure"))
        try:
            self.assertIn("WARNING: --insecure", s.log_text())
            self.assertEqual(status(raw(s.port, b"GET / HTTP/1.1\r\nHost: t\r\n\r\n")), 200)
        finally:
            s.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
