#!/usr/bin/env python3
"""skorna-web against the same scheme as an SVG file, in headless chromium, and the cost of a state
change reaching 200 open pages. Prints one table of figures and ratios.

    bench/web_bench.py [BUILD_DIR]     (built with -DSKORNA_BENCH=ON: skorna-schemegen, skorna-web,
                                        skorna-cli, tests/npo_writer; needs chromium, chromedriver
                                        and python3-selenium: run with /usr/bin/python3)

1. First full picture of the dense 100k-object scheme: the scheme page (fit to 1600 x 1000) from
   the request to the picture on screen, against `skorna-cli render -o x.svg` of the same view
   opened directly from the request to its first frame.
2. 200 event streams open on that scheme; NPO.DB is rewritten by another process 10 times, one
   second apart: the time until every stream heard each change, and the server's CPU time over
   those 10 s as a share of one core."""
import atexit
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

build = sys.argv[1] if len(sys.argv) > 1 else "build"
WEB = os.path.join(build, "web", "skorna-web")
CLI = os.path.join(build, "cli", "skorna-cli")
GEN = os.path.join(build, "bench", "skorna-schemegen")
NPO = os.path.join(build, "tests", "npo_writer")
W, H = 1600, 1000
TOP = 60  # the page's bar above the scheme, roughly

tmp = tempfile.mkdtemp(prefix="skorna-web-bench-")
inst = os.path.join(tmp, "installation")
subprocess.run([CLI, "demo", inst], check=True, stdout=subprocess.DEVNULL)
circ = os.path.join(inst, "vesk101")
for f in os.listdir(circ):
    if f.lower().endswith((".shm", ".frg")):
        os.remove(os.path.join(circ, f))
gen = os.path.join(tmp, "gen")
scheme, library, objects = subprocess.run([GEN, gen, "ss101", "100000"], check=True, capture_output=True,
                                          text=True).stdout.split()
shutil.copy(scheme, os.path.join(circ, "ss101.shm"))
shutil.copy(library, os.path.join(circ, os.path.basename(library)))

log = open(os.path.join(tmp, "server.log"), "w+")
server = subprocess.Popen([WEB, "--dir", inst, "--listen", "127.0.0.1:0"], stderr=log,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8"))
atexit.register(server.terminate)
port = None
for _ in range(400):
    log.seek(0)
    text = log.read()
    m = re.search(r"https?://\S+:(\d+) \(", text)
    if m:
        port = int(m.group(1))
        break
    time.sleep(0.05)
base = "http://127.0.0.1:%d" % port


def browser():
    o = webdriver.ChromeOptions()
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size=%d,%d" % (W, H + TOP), "--hide-scrollbars", "--disable-extensions"):
        o.add_argument(a)
    d = webdriver.Chrome(service=Service(executable_path=shutil.which("chromedriver")), options=o)
    d.set_page_load_timeout(600)
    d.set_script_timeout(600)
    return d


rows = []
# 1. First picture. The server is fresh: the scheme loads on the first request, as after a start.
d = browser()
t = time.time()
d.get(base + "/scheme?c=101&s=s")
while not d.execute_script("return document.body.dataset.drawn || ''"):
    time.sleep(0.01)
web_first = time.time() - t
view = d.execute_script("return [document.getElementById('view').clientWidth, document.getElementById('view').clientHeight, location.search]")
d.quit()
q = dict(kv.split("=") for kv in view[2][1:].split("&"))
svg = os.path.join(tmp, "x.svg")
subprocess.run([CLI, "render", os.path.join(circ, "ss101.shm"), "--dir", inst + "/", "-o", svg, "--zoom", q["z"],
                "--shift", q["x"], q["y"], "--size", "%dx%d" % (view[0], view[1])], check=True)
svg_mb = os.path.getsize(svg) / 1e6
d = browser()
t = time.time()
d.get("file://" + svg)
d.execute_async_script("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")
svg_first = time.time() - t
d.quit()
rows.append(("first picture, dense 100k, %dx%d" % (view[0], view[1]), "%.2f s" % web_first,
             "SVG %.0f MB opened directly %.1f s" % (svg_mb, svg_first), "%.0fx faster" % (svg_first / web_first),
             "<= 1.5 s, >= 25x"))

# 2. 200 streams, 10 state changes.
STREAMS = 200
received = [0] * STREAMS
stamps = [[] for _ in range(STREAMS)]
stop = threading.Event()


def stream(i):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /api/events?c=101&s=s&n=0 HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nAccept: text/event-stream\r\n\r\n" % port)
    s.settimeout(0.5)
    buf = b""
    while not stop.is_set():
        try:
            c = s.recv(65536)
        except socket.timeout:
            continue
        if not c:
            break
        buf += c
        while b"\n\n" in buf:
            ev, buf = buf.split(b"\n\n", 1)
            if b"event: states" in ev:
                received[i] += 1
                stamps[i].append(time.time())
    s.close()


threads = [threading.Thread(target=stream, args=(i,), daemon=True) for i in range(STREAMS)]
for th in threads:
    th.start()
deadline = time.time() + 60
while sum(1 for r in received if r >= 1) < STREAMS:
    if time.time() > deadline:
        sys.exit("not every stream opened: %d of %d" % (sum(1 for r in received if r >= 1), STREAMS))
    time.sleep(0.05)


def cpu():
    with open("/proc/%d/stat" % server.pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


rows_npo = subprocess.run([CLI, "table", os.path.join(circ, "NPO.DB"), "--password", "480317"], check=True,
                          capture_output=True, text=True).stdout
import json
npo_rows = json.loads(rows_npo)["rows"]
c0, t0 = cpu(), time.time()
delays = []
for k in range(10):
    args = []
    for r in npo_rows:
        sost = r["Sost"] if k % 2 else "".join({"0": "1", "1": "0"}.get(ch, ch) for ch in r["Sost"])
        args += [r["Kod"], str(r["Num"]), sost]
    before = [len(s) for s in stamps]
    tw = time.time()
    subprocess.run([NPO, os.path.join(circ, "NPO.DB"), *args], check=True)
    while any(len(stamps[i]) <= before[i] for i in range(STREAMS)) and time.time() - tw < 5:
        time.sleep(0.005)
    delays.append(max(stamps[i][before[i]] for i in range(STREAMS) if len(stamps[i]) > before[i]) - tw)
    time.sleep(max(0, 1 - (time.time() - tw)))
c1, t1 = cpu(), time.time()
stop.set()
share = (c1 - c0) / (t1 - t0)
rows.append(("state change to %d streams, 10 changes in %.0f s" % (STREAMS, t1 - t0),
             "last stream after %.0f ms (worst %.0f ms)" % (sorted(delays)[len(delays) // 2] * 1000, max(delays) * 1000),
             "server CPU %.1f%% of one core" % (share * 100), "-", "< 1 s, < 10%"))
server.terminate()
server.wait()
print("| what | figure | reference (same run) | ratio | target |")
print("|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
if not os.environ.get("KEEP"): shutil.rmtree(tmp, ignore_errors=True)
