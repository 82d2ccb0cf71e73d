'use strict';
// The scheme page: a picture of exactly the view drawn by the server, the state squares drawn here
// over it from the states the server streams, pan and zoom at the pointer, fit, find, trace and the
// keys of the scheme windows. The view lives in the address, so a link shows what its sender saw.
(function () {
  const page = document.body.dataset;
  const view = document.getElementById('view');
  const pic = document.getElementById('pic');
  const cv = document.getElementById('squares');
  const zoomLabel = document.getElementById('zoom');
  const status = document.getElementById('status');
  const findInput = document.getElementById('find');
  const findCount = document.getElementById('findcount');
  const ref = 'c=' + encodeURIComponent(page.c) + '&s=' + page.s + '&n=' + page.n;
  let squares = [], states = '', bounds = [0, 0, 1, 1];
  let v = null;  // {z, x, y}
  let trace = -1, mark = -1, matches = [], current = -1;
  let shown = null;  // the view the picture on screen was drawn for
  let pending = 0;
  let since = '', problem = '', connected = true;

  function mulDivRound(a, b, c) { const p = a * b; const q = Math.floor((Math.abs(p) * 2 + c) / (2 * c)); return p < 0 ? -q : q; }
  function toScreen(px, py, at) { return [mulDivRound(px - at.x, at.z, 100), mulDivRound(py - at.y, at.z, 100)]; }
  function toScheme(sx, sy, at) { return [mulDivRound(sx, 100, at.z) + at.x, mulDivRound(sy, 100, at.z) + at.y]; }
  function stepped(z, notches) {
    z = Math.min(10000, Math.max(1, z));
    for (let i = 0; i < notches && z < 10000; ++i) z = Math.max(z + 1, Math.floor((z * 5 + 2) / 4));
    for (let i = 0; i > notches && z > 1; --i) z = Math.min(z - 1, Math.floor((z * 4 + 2) / 5));
    return Math.min(10000, Math.max(1, z));
  }
  function size() { return [Math.max(1, view.clientWidth), Math.max(1, view.clientHeight)]; }

  function fit() {
    const [w, h] = size();
    const bw = Math.max(1, bounds[2] - bounds[0]), bh = Math.max(1, bounds[3] - bounds[1]);
    let z = Math.max(1, Math.min(10000, Math.floor(Math.min(w * 100 / bw, h * 100 / bh))));
    while (z > 1 && (mulDivRound(bw, z, 100) > w || mulDivRound(bh, z, 100) > h)) --z;
    const cx = Math.floor((bounds[0] + bounds[2]) / 2), cy = Math.floor((bounds[1] + bounds[3]) / 2);
    v = { z: z, x: cx - mulDivRound(w / 2, 100, z), y: cy - mulDivRound(h / 2, 100, z) };
    v.x = Math.round(v.x); v.y = Math.round(v.y);
  }

  function remember() {
    const u = new URL(location.href);
    u.searchParams.set('z', v.z); u.searchParams.set('x', v.x); u.searchParams.set('y', v.y);
    history.replaceState(null, '', u.pathname + u.search);
    zoomLabel.textContent = v.z + '%';
  }

  function viewQuery(w, h) { return ref + '&z=' + v.z + '&x=' + v.x + '&y=' + v.y + '&w=' + w + '&h=' + h; }

  function drawSquares(at) {
    const [w, h] = size();
    if (cv.width !== w || cv.height !== h) { cv.width = w; cv.height = h; }
    const g = cv.getContext('2d');
    g.clearRect(0, 0, w, h);
    if (!at) return;
    for (let i = 0; i < squares.length; ++i) {
      const r = squares[i];
      const a = toScreen(r[0], r[1], at), b = toScreen(r[2], r[3], at);
      if (b[0] < 0 || b[1] < 0 || a[0] > w || a[1] > h) continue;
      const s = states[i];
      g.fillStyle = s === '1' ? '#ff0000' : s === '0' ? '#00ff00' : '#c0c0c0';
      g.fillRect(Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.abs(b[0] - a[0]), Math.abs(b[1] - a[1]));
    }
  }

  function place(dx, dy, scale) {
    const t = 'translate(' + dx + 'px,' + dy + 'px) scale(' + scale + ')';
    pic.style.transform = t; cv.style.transform = t;
  }

  function render() {
    const [w, h] = size();
    remember();
    const at = { z: v.z, x: v.x, y: v.y };
    const q = viewQuery(w, h) + (trace >= 0 ? '&t=' + trace : '') + (mark >= 0 ? '&m=' + mark : '');
    const id = ++pending;
    const img = new Image();
    img.onload = function () {
      if (id !== pending) return;
      pic.src = img.src; pic.width = w; pic.height = h;
      shown = at; place(0, 0, 1); drawSquares(at);
      if (!document.body.dataset.drawn) document.body.dataset.firstPicture = String(Math.round(performance.now()));
      document.body.dataset.drawn = String(id);
    };
    img.src = '/api/picture?' + q;
  }

  // While a new picture comes, the old one moves with the pointer.
  function preview() {
    if (!shown) return;
    const scale = v.z / shown.z;
    const dx = mulDivRound(shown.x - v.x, v.z, 100), dy = mulDivRound(shown.y - v.y, v.z, 100);
    place(dx, dy, scale);
  }
  let timer = 0;
  function soon() { preview(); clearTimeout(timer); timer = setTimeout(render, 120); }

  function zoomAt(px, py, z) {
    const [sx, sy] = toScheme(px, py, v);
    v = { z: z, x: sx - mulDivRound(px, 100, z), y: sy - mulDivRound(py, 100, z) };
    soon();
  }
  function zoomBy(n) { const [w, h] = size(); zoomAt(Math.floor(w / 2), Math.floor(h / 2), stepped(v.z, n)); }
  function scrollBy(cols, rows) {
    const [w, h] = size();
    v.x += mulDivRound(cols * Math.floor(w / 10), 100, v.z); v.y += mulDivRound(rows * Math.floor(h / 10), 100, v.z);
    soon();
  }

  // Drag pans; Ctrl+click or a long press traces; a click on a device with a detail scheme opens it.
  let drag = null, longPress = 0;
  view.addEventListener('pointerdown', function (e) {
    if (e.button !== 0 && e.button !== 1) return;
    view.setPointerCapture(e.pointerId);
    drag = { x: e.clientX, y: e.clientY, v: { z: v.z, x: v.x, y: v.y }, moved: false, ctrl: e.ctrlKey };
    clearTimeout(longPress);
    longPress = setTimeout(function () { if (drag && !drag.moved) { const d = drag; drag = null; traceAt(d.x, d.y); } }, 600);
  });
  view.addEventListener('pointermove', function (e) {
    if (!drag) return;
    const dx = e.clientX - drag.x, dy = e.clientY - drag.y;
    if (!drag.moved && Math.abs(dx) + Math.abs(dy) < 4) return;
    drag.moved = true; view.classList.add('dragging');
    v = { z: drag.v.z, x: drag.v.x - mulDivRound(dx, 100, v.z), y: drag.v.y - mulDivRound(dy, 100, v.z) };
    preview();
  });
  view.addEventListener('pointerup', function (e) {
    clearTimeout(longPress);
    view.classList.remove('dragging');
    const d = drag; drag = null;
    if (!d) return;
    if (d.moved) { render(); return; }
    if (d.ctrl) traceAt(e.clientX, e.clientY); else clickAt(e.clientX, e.clientY);
  });
  function local(cx, cy) { const r = view.getBoundingClientRect(); return [Math.round(cx - r.left), Math.round(cy - r.top)]; }
  function traceAt(cx, cy) {
    const [px, py] = local(cx, cy);
    const [sx, sy] = toScheme(px, py, v);
    fetch('/api/hit?' + ref + '&x=' + sx + '&y=' + sy).then(r => r.json()).then(function (j) {
      trace = j.index; render();
    });
  }
  function clickAt(cx, cy) {
    const [px, py] = local(cx, cy);
    const [sx, sy] = toScheme(px, py, v);
    fetch('/api/hit?' + ref + '&x=' + sx + '&y=' + sy).then(r => r.json()).then(function (j) {
      if (j.detail) location.href = '/scheme?c=' + encodeURIComponent(page.c) + '&s=d&n=' + j.detail;
    });
  }
  view.addEventListener('wheel', function (e) {
    e.preventDefault();
    const [px, py] = local(e.clientX, e.clientY);
    zoomAt(px, py, stepped(v.z, e.deltaY < 0 ? 1 : -1));
  }, { passive: false });
  // Pinch: two pointers zoom about their middle.
  const touches = new Map();
  let pinch = null;
  view.addEventListener('touchstart', function (e) {
    if (e.touches.length === 2) {
      const a = e.touches[0], b = e.touches[1];
      pinch = { d: Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY), z: v.z };
      drag = null; clearTimeout(longPress);
    }
  });
  view.addEventListener('touchmove', function (e) {
    if (!pinch || e.touches.length !== 2) return;
    e.preventDefault();
    const a = e.touches[0], b = e.touches[1];
    const d = Math.hypot(a.clientX - b.clientX, a.clientY - b.clientY);
    const [px, py] = local((a.clientX + b.clientX) / 2, (a.clientY + b.clientY) / 2);
    const z = Math.max(1, Math.min(10000, Math.round(pinch.z * d / Math.max(1, pinch.d))));
    if (z !== v.z) zoomAt(px, py, z);
  }, { passive: false });
  view.addEventListener('touchend', function () { pinch = null; });
  void touches;

  function showMatch() {
    findCount.textContent = (current + 1) + ' з ' + matches.length;
    if (current < 0) return;
    const m = matches[current];
    mark = m.index;
    const [w, h] = size();
    const cx = Math.floor((m.rect[0] + m.rect[2]) / 2), cy = Math.floor((m.rect[1] + m.rect[3]) / 2);
    v.x = cx - mulDivRound(Math.floor(w / 2), 100, v.z); v.y = cy - mulDivRound(Math.floor(h / 2), 100, v.z);
    render();
  }
  let sought = null;
  function findStep(forward) {
    const q = findInput.value;
    const go = function () {
      if (!matches.length) { current = -1; findCount.textContent = '0 з 0'; return; }
      current = current < 0 ? (forward ? 0 : matches.length - 1) : (current + (forward ? 1 : matches.length - 1)) % matches.length;
      showMatch();
    };
    if (q === sought) { go(); return; }
    fetch('/api/find?' + ref + '&q=' + encodeURIComponent(q)).then(r => r.json()).then(function (j) {
      sought = q; matches = j.matches; current = -1; document.body.dataset.matches = String(matches.length); go();
    });
  }
  findInput.addEventListener('keydown', function (e) {
    if (e.key === 'Enter') { e.preventDefault(); findStep(!e.shiftKey); }
    if (e.key === 'Escape') { e.preventDefault(); closeFind(); }
  });
  function closeFind() { findInput.value = ''; sought = null; matches = []; current = -1; mark = -1; findCount.textContent = ''; findInput.blur(); render(); }

  document.addEventListener('keydown', function (e) {
    if (e.target === findInput) { if (e.key === 'F3') { e.preventDefault(); findStep(!e.shiftKey); } return; }
    const k = e.key;
    if (e.ctrlKey && !e.altKey) {
      if (k === 'f' || k === 'F') { e.preventDefault(); findInput.focus(); return; }
      if (k === '1') { e.preventDefault(); fit(); render(); return; }
      if (k === '0') { e.preventDefault(); zoomAt(Math.floor(size()[0] / 2), Math.floor(size()[1] / 2), 100); return; }
      if (k === 'p' || k === 'P') { e.preventDefault(); window.print(); return; }
      return;
    }
    if (e.altKey || e.metaKey) return;
    const moves = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1], PageUp: [0, -9], PageDown: [0, 9] };
    if (k === 'F3') { e.preventDefault(); findInput.focus(); findStep(!e.shiftKey); }
    else if (k === '+' || k === '=') zoomBy(1);
    else if (k === '-') zoomBy(-1);
    else if (moves[k]) { e.preventDefault(); scrollBy(moves[k][0], moves[k][1]); }
    else if (k === 'Home' || k === 'End') {
      e.preventDefault();
      const [w, h] = size();
      if (k === 'Home') { v.x = bounds[0]; v.y = bounds[1]; }
      else { v.x = bounds[2] - mulDivRound(w, 100, v.z); v.y = bounds[3] - mulDivRound(h, 100, v.z); }
      render();
    } else if (k === 'Escape') {
      if (matches.length || findInput.value) closeFind();
      else if (trace >= 0) { trace = -1; render(); }
      else location.href = document.getElementById('back').href;
    }
  });
  document.getElementById('zin').onclick = function () { zoomBy(1); };
  document.getElementById('zout').onclick = function () { zoomBy(-1); };
  document.getElementById('fit').onclick = function () { fit(); render(); };
  document.getElementById('z100').onclick = function () { zoomAt(Math.floor(size()[0] / 2), Math.floor(size()[1] / 2), 100); };
  document.getElementById('print').onclick = function () { window.print(); };
  document.getElementById('pdf').onclick = function () {
    const [w, h] = size();
    location.href = '/api/pdf?' + viewQuery(w, h);
  };
  window.addEventListener('resize', function () { clearTimeout(timer); timer = setTimeout(render, 150); });

  function showStatus() {
    let t = '';
    if (!connected) t = 'Зв’язок із сервером втрачено, відновлюю…';
    else if (problem) t = 'Стани обладнання від ' + since + ': ' + problem;
    status.textContent = t;
  }
  function takeStates(j) {
    if (j.states.length === squares.length) states = j.states;
    since = j.since; problem = j.problem;
    document.body.dataset.version = String(j.version);
    showStatus();
    drawSquares(shown);
  }

  function listen() {
    const es = new EventSource('/api/events?' + ref);
    es.addEventListener('states', function (e) { connected = true; takeStates(JSON.parse(e.data)); });
    es.onopen = function () { connected = true; showStatus(); };
    es.onerror = function () { connected = false; showStatus(); };
  }

  // The picture is asked for at once; the squares come beside it and are drawn when both are here.
  bounds = page.bounds.split(',').map(Number);
  const u = new URL(location.href);
  const z = parseInt(u.searchParams.get('z'), 10), x = parseInt(u.searchParams.get('x'), 10), y = parseInt(u.searchParams.get('y'), 10);
  if (z >= 1 && z <= 10000 && Number.isFinite(x) && Number.isFinite(y)) v = { z: z, x: x, y: y }; else fit();
  render();
  fetch('/api/squares?' + ref).then(r => r.json()).then(function (j) {
    squares = j.squares;
    takeStates(j);
    listen();
  });
})();
