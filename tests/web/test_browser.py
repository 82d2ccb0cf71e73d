"""skorna-web in a real browser (headless chromium): start page, circuit, station, the sectioning
scheme with its squares, a state change from another process, find, trace, zoom at the pointer and
the pixels against skorna-cli render. Exits 77 (skipped) when chromium or selenium is missing."""
import io
import json
import os
import shutil
import subprocess
import sys
import time
import unittest
import urllib.parse

SKIP = 77
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
    from PIL import Image, ImageChops
except ImportError as e:
    print("skipped: %s" % e)
    sys.exit(SKIP)
CHROMIUM = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print("skipped: chromium or chromedriver not installed")
    sys.exit(SKIP)

from webtest import WebServer

WEB, CLI, NPO_WRITER = sys.argv[1], sys.argv[2], sys.argv[3]
W, H = 1200, 800


def browser():
    o = webdriver.ChromeOptions()
    o.binary_location = CHROMIUM
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
              "--window-size=%d,%d" % (W, H), "--force-device-scale-factor=1", "--hide-scrollbars",
              "--font-render-hinting=none"):
        o.add_argument(a)
    return webdriver.Chrome(service=Service(executable_path=DRIVER), options=o)


def cli_json(*args):
    return json.loads(subprocess.run([CLI, *args], check=True, capture_output=True, text=True).stdout)


class Browser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = WebServer(WEB, CLI)
        try:
            cls.d = browser()
        except Exception:
            cls.s.close()
            raise
        cls.d.set_script_timeout(10)

    @classmethod
    def tearDownClass(cls):
        cls.d.quit()
        cls.s.close()

    def wait(self, cond, timeout=10):
        return WebDriverWait(self.d, timeout, poll_frequency=0.02).until(lambda d: cond())

    def body(self, key):
        return self.d.execute_script("return document.body.dataset[arguments[0]] || ''", key)

    def view(self):
        q = urllib.parse.parse_qs(urllib.parse.urlparse(self.d.current_url).query)
        return int(q["z"][0]), int(q["x"][0]), int(q["y"][0])

    def open_scheme(self):
        """Start page → circuit → station → sectioning scheme, as a user clicks."""
        d = self.d
        d.get(self.s.base + "/")
        self.assertIn("Перегляд електричних схем", d.title)
        d.find_element(By.CSS_SELECTOR, "#circuits a").click()
        self.wait(lambda: d.find_elements(By.CSS_SELECTOR, "#stations a"))
        d.find_element(By.CSS_SELECTOR, "#stations a").click()
        self.wait(lambda: self.body("drawn") != "" and self.body("version") != "")
        return self.body("drawn")

    def square_colours(self):
        return self.d.execute_script("""
            const c = document.getElementById('squares'), g = c.getContext('2d');
            const p = g.getImageData(0, 0, c.width, c.height).data;
            let red = 0, green = 0;
            for (let i = 0; i < p.length; i += 4) {
              if (p[i+3] === 0) continue;
              if (p[i] === 255 && p[i+1] === 0) red++; else if (p[i] === 0 && p[i+1] === 255) green++;
            }
            return [red, green];""")

    def screenshot_of_view(self):
        png = self.d.find_element(By.ID, "view").screenshot_as_png
        return Image.open(io.BytesIO(png)).convert("RGB")

    def test_1_scheme_squares_live_states_and_view_kept(self):
        drawn = self.open_scheme()
        self.assertIn("/scheme?", self.d.current_url)
        red, green = self.square_colours()
        self.assertGreater(red, 0)
        self.assertGreater(green, 0)
        z, x, y = self.view()
        version = self.body("version")
        # Another process replaces NPO.DB: every state flips.
        npo = os.path.join(self.s.dir, "vesk101", "NPO.DB")
        rows = cli_json("table", npo, "--password", "480317")["rows"]
        flipped = []
        for r in rows:
            flipped += [r["Kod"], str(r["Num"]), "".join({"0": "1", "1": "0"}.get(ch, ch) for ch in r["Sost"])]
        t = time.time()
        subprocess.run([NPO_WRITER, npo, *flipped], check=True)
        self.wait(lambda: self.body("version") != version, timeout=5)
        took = time.time() - t
        self.assertLess(took, 1.0, "the squares took %.2f s to change" % took)
        self.assertEqual(self.square_colours(), [green, red] if red * green else [red, green])
        self.assertEqual(self.view(), (z, x, y))
        self.assertEqual(self.body("drawn"), drawn)  # no reload, no new picture
        self.assertRegex(self.s.log_text(), r"states of circuit 101: version \d+ read")

    def test_2_find_as_the_command_line_finds(self):
        self.open_scheme()
        scheme = os.path.join(self.s.dir, "vesk101", "ss101.shm")
        want = cli_json("find", scheme, "--dir", self.s.dir + "/", "1")["matches"]
        self.assertGreater(len(want), 0)
        f = self.d.find_element(By.ID, "find")
        f.send_keys("1", Keys.ENTER)
        self.wait(lambda: self.body("matches") == str(len(want)))
        self.wait(lambda: "m=%d" % want[0]["index"] in self.d.find_element(By.ID, "pic").get_attribute("src"))
        self.assertEqual(self.d.find_element(By.ID, "findcount").text, "1 з %d" % len(want))

    def test_3_trace_on_ctrl_click(self):
        self.open_scheme()
        squares = self.d.execute_async_script(
            "const done = arguments[0]; fetch('/api/squares?c=101&s=s').then(r => r.json()).then(j => done(j.squares))")
        z, x, y = self.view()
        r = squares[0]
        px = ((r[0] + r[2]) // 2 - x) * z // 100
        py = ((r[1] + r[3]) // 2 - y) * z // 100
        view = self.d.find_element(By.ID, "view")
        rect = view.rect
        ActionChains(self.d).key_down(Keys.CONTROL).move_to_element_with_offset(
            view, px - rect["width"] // 2, py - rect["height"] // 2).click().key_up(Keys.CONTROL).perform()
        self.wait(lambda: "&t=" in self.d.find_element(By.ID, "pic").get_attribute("src"))

    def test_4_zoom_at_pointer_keeps_the_point(self):
        self.open_scheme()
        z, x, y = self.view()
        px, py = 300, 200
        before = (x + px * 100 / z, y + py * 100 / z)
        drawn = self.body("drawn")
        self.d.execute_script("""
            const v = document.getElementById('view'), r = v.getBoundingClientRect();
            v.dispatchEvent(new WheelEvent('wheel', {deltaY: -100, clientX: r.left + arguments[0],
                                                     clientY: r.top + arguments[1], bubbles: true, cancelable: true}));
        """, px, py)
        self.wait(lambda: self.body("drawn") != drawn)
        z2, x2, y2 = self.view()
        self.assertGreater(z2, z)
        after = (x2 + px * 100 / z2, y2 + py * 100 / z2)
        self.assertAlmostEqual(before[0], after[0], delta=100 / z2 + 1)
        self.assertAlmostEqual(before[1], after[1], delta=100 / z2 + 1)

    def test_5_pixels_as_skorna_cli_render(self):
        self.open_scheme()
        z, x, y = self.view()
        shot = self.screenshot_of_view()
        w, h = shot.size
        out = os.path.join(self.s.tmp, "render.png")
        scheme = os.path.join(self.s.dir, "vesk101", "ss101.shm")
        subprocess.run([CLI, "render", scheme, "--dir", self.s.dir + "/", "--states",
                        os.path.join(self.s.dir, "vesk101", "NPO.DB"), "--password", "480317", "-o", out,
                        "--zoom", str(z), "--shift", str(x), str(y), "--size", "%dx%d" % (w, h)], check=True)
        ref = Image.open(out).convert("RGB")
        diff = ImageChops.difference(shot, ref)
        bad = sum(1 for p in diff.getdata() if max(p) > 48)
        self.assertLess(bad / (w * h), 0.002, "%d of %d pixels differ" % (bad, w * h))

    def test_6_damaged_states_kept_with_since_when(self):
        self.open_scheme()
        colours = self.square_colours()
        npo = os.path.join(self.s.dir, "vesk101", "NPO.DB")
        good = open(npo, "rb").read()
        with open(npo + ".bad", "wb") as f:
            f.write(b"\x00garbage, a half-written table" * 3)
        os.replace(npo + ".bad", npo)
        status = self.d.find_element(By.ID, "status")
        self.wait(lambda: status.text.startswith("Стани обладнання від "), timeout=5)
        self.assertIn("NPO.DB", status.text)
        self.assertEqual(self.square_colours(), colours)
        with open(npo + ".new", "wb") as f:
            f.write(good)
        os.replace(npo + ".new", npo)
        self.wait(lambda: status.text == "", timeout=5)

    def test_7_a_page_whose_server_went_away_says_so(self):
        self.open_scheme()
        self.s.proc.terminate()
        self.s.proc.wait(10)
        status = self.d.find_element(By.ID, "status")
        self.wait(lambda: status.text.startswith("Зв’язок із сервером втрачено"), timeout=5)


if __name__ == "__main__":
    r = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False)
    sys.exit(0 if r.result.wasSuccessful() else 1)
