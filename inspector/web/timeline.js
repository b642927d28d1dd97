// The Timeline: a run's requests, SDK events, downloads, phases, sound and restarts as lanes on one clock, drawn on a
// canvas with zoom and pan. The inspector's page feeds it live from /api/timeline; the run report (one HTML
// file) feeds it the same data inlined. Plain script, no module loader: both pages include it as it is.
'use strict';

const PitstopTimeline = (() => {
  const networks = ['admob', 'unity', 'applovin', 'chartboost', 'games'];
  const titles = { admob: 'AdMob', unity: 'Unity Ads', applovin: 'AppLovin', chartboost: 'Chartboost', games: 'game services' };
  const colors = { shown: '#1b7f3b', none: '#b3261e', held: '#8a929c', open: '#1b6fd8', screen: '#bcd8f7',
    loaded: '#1b7f3b', failed: '#d9822b', opened: '#1b6fd8', closed: '#6b7380', reward: '#c59500', setup: '#7b4bb7',
    phase: ['#e8eefb', '#eef7ee', '#fbf1e6', '#f5eafb'], download: '#6aa5e8', downloadBad: '#d9534f', run: '#1d232b',
    muted: '#f2c4c0', paused: '#f6dca8', sound: '#8a5a00' };
  const gutter = 170;
  const axisHeight = 24;
  const laneHeight = 22;
  const groupHeight = 20;

  // Seconds as the page prints every time: two decimals, one clock.
  function seconds(t) { return (Math.round(t * 100) / 100).toFixed(2); }

  // What an outcome means, in a tester's words.
  function outcomeWords(request) {
    if (request.end === undefined) return 'still under way';
    if (request.shownBy) {
      const step = [...request.steps].reverse().find((s) => s[1] === request.shownBy && s[4] === 'show');
      return 'shown by ' + (titles[request.shownBy] || request.shownBy) + (step && step[5] ? ' (' + step[5] + ')' : '');
    }
    const why = request.whyNone || '';
    const asked = request.steps.filter((s) => s[2]).map((s) => s[1] + ' ' + s[2] + ' ' + s[3]);
    if (why === 'held back')
      return 'held back: the placement\'s rules keep this visit ad-free (ads wait for "AdsShow", set once a race is '
        + 'finished' + (request.label === 'MainMenu' ? ', and a run\'s first visit of the main menu has none)' : ')');
    if (why === 'nobody ready')
      return 'nobody ready: every network asked answered no' + (asked.length ? ' (' + asked.join(', ') + ')' : '');
    if (why === 'offline') return 'offline: the device was offline when the request began or reached its networks';
    if (why === 'probe failed') return 'probe failed: the placement\'s reachability probe answered no, or never';
    if (why === 'not set up')
      return 'not set up: no probe object, no ad configuration stored for this app, or no adapter for the network';
    if (why === 'probe busy')
      return 'probe busy: the reachability probe was answering another placement and dropped this one\'s check';
    if (why === 'shown again')
      return 'shown again: the panel was shown again before this visit reached an outcome; the new visit goes on';
    if (why === 'scene left') return 'scene left: the player left the scene before the visit reached an outcome';
    if (why === 'app quit') return 'app quit: the app stopped or restarted while the request was under way';
    return 'nothing shown: ' + (why || 'no reason recorded');
  }

  function outcomeClass(request) {
    if (request.end === undefined) return 'open';
    if (request.shownBy) return 'shown';
    return request.whyNone === 'held back' ? 'held' : 'none';
  }

  function el(tag, attrs, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attrs || {})) {
      if (value === undefined || value === null || value === false) continue;
      if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
      else if (key === 'className') node.className = value;
      else node.setAttribute(key, value === true ? '' : value);
    }
    for (const child of children.flat(Infinity)) {
      if (child === undefined || child === null || child === false) continue;
      node.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
    return node;
  }

  function argsText(args) {
    return Object.entries(args || {}).map(([k, v]) => k + '=' + v).join(' ');
  }

  // A request in full: its timing, each step with the time since the request began, its outcome in words and
  // the SDK events that answered it.
  function requestDetails(request, events) {
    const end = request.end;
    const steps = request.steps.map((s, i) => el('tr', {},
      el('td', {}, '+' + (s[0] - request.start).toFixed(3)),
      el('td', {}, i ? '+' + (s[0] - request.steps[i - 1][0]).toFixed(3) : ''),
      el('td', {}, s[1]), el('td', {}, s[2] || '–'), el('td', {}, s[3]), el('td', {}, s[4]), el('td', {}, s[5] || '')));
    const sdk = (events || []).map((e) => el('tr', {}, el('td', {}, '+' + (e.t - request.start).toFixed(3)),
      el('td', {}, e.network || ''), el('td', {}, e.name), el('td', {}, argsText(e.args))));
    return el('div', { className: 'request-details', 'data-request': request.id },
      el('h3', {}, request.label + ' #' + request.id + ' ', el('span', { className: 'types' }, request.system)),
      el('p', {}, 'started ' + seconds(request.start) + ' s (frame ' + request.frame + ', game time '
        + seconds(request.gameTime) + ' s)' + (end !== undefined ? ' · ended ' + seconds(end) + ' s · took '
        + (end - request.start).toFixed(3) + ' s' : ''), request.order.length ? ' · order ' + request.order.join(', ') : ''),
      el('p', { className: 'outcome ' + outcomeClass(request) }, outcomeWords(request)),
      steps.length ? el('table', { className: 'grid steps' }, el('thead', {}, el('tr', {}, ['since start (s)', 'since last step',
        'network', 'question', 'answer', 'action', 'format'].map((h) => el('th', {}, h)))), el('tbody', {}, steps))
        : el('p', { className: 'hint' }, 'no network was asked'),
      el('h4', {}, 'SDK events of this request'),
      sdk.length ? el('table', { className: 'grid sdk-events' }, el('thead', {}, el('tr', {}, ['since start (s)', 'network',
        'event', 'arguments'].map((h) => el('th', {}, h)))), el('tbody', {}, sdk))
        : el('p', { className: 'hint' }, 'none'));
  }

  function eventDetails(item) {
    const e = item.event;
    return el('div', { className: 'event-details' }, el('h3', {}, item.title),
      el('p', {}, item.t1 > item.t0 ? seconds(item.t0) + ' s to ' + seconds(item.t1) + ' s (' + (item.t1 - item.t0).toFixed(3) + ' s)'
        : 'at ' + seconds(item.t0) + ' s'),
      e ? el('p', {}, (e.network ? e.network + ' · ' : '') + argsText(e.args) + (e.request ? ' · request #' + e.request : '')) : null);
  }

  // A step of the axis near `span`: 1, 2 or 5 of a power of ten, or whole minutes and hours of the clock.
  function niceStep(span) {
    if (span >= 60) {
      for (const s of [60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200]) if (s >= span) return s;
      return 86400 * Math.ceil(span / 86400);
    }
    const power = Math.pow(10, Math.floor(Math.log10(span)));
    for (const m of [1, 2, 5, 10]) if (m * power >= span) return m * power;
    return 10 * power;
  }

  function clockText(t, step) {
    if (step >= 60 || t >= 3600) {
      const h = Math.floor(t / 3600), m = Math.floor((t % 3600) / 60), s = t % 60;
      const sec = step >= 1 ? String(Math.floor(s)).padStart(2, '0') : s.toFixed(1).padStart(4, '0');
      return (h ? h + ':' + String(m).padStart(2, '0') : String(m)) + ':' + sec;
    }
    const digits = step >= 1 ? 0 : Math.min(3, Math.ceil(-Math.log10(step)));
    return t.toFixed(digits) + ' s';
  }

  // The sound after event `e`, in `state`: the event that muted it and the one that paused it, or null.
  function soundState(state, e) {
    if (e.kind === 'run' && (e.name === 'app start' || e.name === 'restart')) { state.muted = null; state.paused = null; }
    if (e.kind !== 'audio') return;
    if (e.name === 'volume') {
      const volume = e.args && e.args.volume;
      const muted = volume !== undefined && volume !== '' && Number(volume) === 0;
      if (!muted) state.muted = null;
      else if (!state.muted) state.muted = e;
    } else if (e.name === 'audio pause') {
      const paused = e.args && e.args.paused === 'true';
      if (!paused) state.paused = null;
      else if (!state.paused) state.paused = e;
    }
  }

  function soundWords(e) {
    if (e.name === 'volume') {
      const v = e.args && e.args.volume;
      return Number(v) === 0 ? 'muted (volume 0)' : 'sound on (volume ' + v + ')';
    }
    return e.args && e.args.paused === 'true' ? 'audio paused' : 'audio resumed';
  }

  class Timeline {
    constructor(container, options = {}) {
      this.options = options;
      this.requests = new Map();
      this.events = [];
      this.byRequest = new Map();
      this.order = 0;
      this.now = 0;
      this.view = null; // [t0, t1]
      this.selected = null;
      this.follow = !!options.live;
      this.dirty = true;
      this.lanes = [];
      this.dropped = { requests: 0, events: 0 };
      // The sound as it stood where the held events begin (the events that muted or paused it, or null),
      // so that a span begun before the oldest held event still shows.
      this.soundBefore = { muted: null, paused: null };
      this.root = el('div', { className: 'timeline' });
      this.toolbar = el('div', { className: 'timeline-tools' },
        el('button', { type: 'button', 'data-zoom': 'fit', onclick: () => this.fit() }, 'Fit'),
        el('button', { type: 'button', 'data-zoom': 'in', onclick: () => this.zoom(0.5) }, 'Zoom in'),
        el('button', { type: 'button', 'data-zoom': 'out', onclick: () => this.zoom(2) }, 'Zoom out'),
        options.live ? el('label', {}, el('input', { type: 'checkbox', className: 'follow', checked: true,
          onchange: (e) => { this.follow = e.target.checked; this.draw(); } }), ' follow') : null,
        el('span', { className: 'timeline-range hint' }),
        el('span', { className: 'hint' }, ' · wheel zooms, drag pans, click for details'));
      this.canvas = el('canvas', { className: 'timeline-canvas', tabindex: 0, role: 'img' });
      this.canvas.timeline = this; // for scripts that drive the page (the browser tests)
      this.details = el('div', { className: 'timeline-details' }, el('p', { className: 'hint' }, 'Click a request, an event or a download.'));
      this.older = el('p', { className: 'timeline-older hint', hidden: true });
      this.root.append(this.toolbar, this.older, el('div', { className: 'timeline-scroll' }, this.canvas), this.details);
      container.replaceChildren(this.root);
      this.listen();
      new ResizeObserver(() => this.draw()).observe(this.root);
    }

    // Adds an answer of timeline_json: requests replace their earlier rows, events are appended.
    merge(data) {
      for (const r of data.requests) this.requests.set(r.id, r);
      for (const e of data.events) {
        this.events.push(e);
        if (e.request) {
          if (!this.byRequest.has(e.request)) this.byRequest.set(e.request, []);
          this.byRequest.get(e.request).push(e);
        }
      }
      this.order = Math.max(this.order, data.order || 0);
      this.now = Math.max(this.now, data.now || 0);
      // What is still open runs to now, though nothing new came to lay the lanes out again.
      for (const { lane, item } of this.open || []) {
        item.t1 = this.now;
        lane.longest = Math.max(lane.longest, item.t1 - item.t0);
      }
      if (this.options.keep) this.trim(this.options.keep);
      if (data.requests.length || data.events.length) this.dirty = true;
      // A request in view that changed (a step, its outcome) shows its new self.
      const chosen = this.selected && this.selected.request && this.requests.get(this.selected.request.id);
      if (chosen && chosen !== this.selected.request) {
        this.details.replaceChildren(requestDetails(chosen, this.byRequest.get(chosen.id)));
        this.selected = { request: chosen };
      }
      if (!this.view) this.view = [0, Math.max(this.now, 1)];
      else if (this.follow) {
        const width = this.view[1] - this.view[0];
        if (this.now > this.view[1]) this.view = [this.now - width * 0.95, this.now + width * 0.05];
      }
      this.draw();
    }

    // A live page keeps the newest `keep.requests` requests and about `keep.events` events (they leave in
    // tenths, so the array is not moved for every event); the toolbar says how many have left.
    trim(keep) {
      const before = this.dropped.requests + this.dropped.events;
      for (const id of this.requests.keys()) {
        if (this.requests.size <= keep.requests) break;
        this.requests.delete(id);
        this.byRequest.delete(id);
        ++this.dropped.requests;
      }
      if (this.events.length > keep.events) {
        const gone = this.events.length - keep.events + Math.floor(keep.events / 10);
        for (let i = 0; i < gone; ++i) soundState(this.soundBefore, this.events[i]);
        this.events.splice(0, gone);
        this.dropped.events += gone;
      }
      if (this.dropped.requests + this.dropped.events === before) return;
      this.dirty = true;
      this.older.hidden = false;
      this.older.textContent = 'Older items left this page (' + this.dropped.requests + ' requests, ' + this.dropped.events
        + ' events): ' + this.options.olderElsewhere + '.';
    }

    // Where what is held begins: the run's start until something has left.
    first() {
      if (!this.dropped.requests && !this.dropped.events) return 0;
      let t = this.now;
      for (const r of this.requests.values()) { t = Math.min(t, r.start); break; }
      return this.events.length ? Math.min(t, this.events[0].t) : t;
    }

    // The lanes, built again when data came: per label, per network, then the game's own.
    layout() {
      if (!this.dirty) return;
      this.dirty = false;
      const end = this.now;
      const labelLanes = new Map();
      const requests = [...this.requests.values()].sort((a, b) => a.start - b.start || a.id - b.id);
      for (const r of requests) {
        if (!labelLanes.has(r.label)) labelLanes.set(r.label, { group: 'Ad requests', name: r.label, key: 'label:' + r.label, items: [] });
        const cls = outcomeClass(r);
        labelLanes.get(r.label).items.push({ kind: 'request', t0: r.start, t1: r.end !== undefined ? r.end : end, open: r.end === undefined,
          color: colors[cls], request: r, title: r.label + ' #' + r.id,
          text: cls === 'shown' ? r.shownBy : cls === 'open' ? 'open' : r.whyNone });
      }
      const netLanes = new Map(networks.map((n) => [n, { group: 'Ad networks', name: titles[n], key: 'network:' + n, items: [] }]));
      const game = { run: { group: 'Game', name: 'run', key: 'game:run', items: [] },
        phases: { group: 'Game', name: 'phases', key: 'game:phases', items: [] },
        rewards: { group: 'Game', name: 'rewards and purchases', key: 'game:rewards', items: [] },
        downloads: { group: 'Game', name: 'downloads', key: 'game:downloads', items: [], rows: 1 },
        sound: { group: 'Game', name: 'sound', key: 'game:sound', items: [], rows: 2 } };
      // Muted on the first row, audio paused on the second: the two overlap (an ad that does both).
      const sound = { ...this.soundBefore };
      const soundSpan = (what, from, t, open) => {
        if (from) game.sound.items.push({ kind: 'span', t0: from.t, t1: t, open, row: what === 'muted' ? 0 : 1, under: true,
          color: colors[what], title: what === 'muted' ? 'muted' : 'audio paused', text: what === 'muted' ? 'muted' : 'audio paused',
          event: from });
      };
      const opened = new Map();
      let phase = null;
      const closePhase = (t, open) => {
        if (phase) game.phases.items.push({ kind: 'span', t0: phase.t, t1: t, open, color: colors.phase[game.phases.items.length % 4],
          title: 'phase ' + phase.args.name, text: phase.args.name, event: phase });
        phase = null;
      };
      const rowEnds = [];
      for (const e of this.events) {
        if (e.kind === 'sdk' || e.kind === 'setup') {
          const lane = netLanes.get(e.network || 'games');
          const format = (e.args && e.args.format) || '';
          const key = (e.network || 'games') + ' ' + format;
          if (e.name === 'opened') opened.set(key, e);
          if (e.name === 'closed' && opened.has(key)) {
            const o = opened.get(key);
            opened.delete(key);
            lane.items.push({ kind: 'span', t0: o.t, t1: e.t, color: colors.screen, title: format + ' on screen', text: format + ' on screen',
              event: e, under: true });
          }
          const color = e.kind === 'setup' ? colors.setup : e.name === 'loaded' ? colors.loaded : e.name === 'opened' ? colors.opened
            : e.name === 'closed' ? colors.closed : e.name === 'reward' ? colors.reward : colors.failed;
          lane.items.push({ kind: 'mark', t0: e.t, t1: e.t, color, title: (e.network || '') + ' ' + e.name, event: e });
        } else if (e.kind === 'reward' || e.kind === 'purchase') {
          game.rewards.items.push({ kind: 'mark', t0: e.t, t1: e.t, color: e.kind === 'reward' ? colors.reward : colors.shown,
            title: e.name, event: e });
        } else if (e.kind === 'download') {
          if (e.name === 'http') {
            const duration = Number((e.args && e.args.duration) || 0);
            const t0 = e.t - duration;
            // Downloads overlap: each takes the first row free at its start.
            let row = rowEnds.findIndex((t) => t <= t0);
            if (row < 0) { row = rowEnds.length < 4 ? rowEnds.length : 0; }
            rowEnds[row] = e.t;
            const bad = e.args.error || !(Number(e.args.status) >= 200 && Number(e.args.status) < 300);
            game.downloads.items.push({ kind: 'span', t0, t1: e.t, row, color: bad ? colors.downloadBad : colors.download,
              title: 'GET ' + (e.args.url || ''), text: (e.args.url || '').replace(/^[a-z]+:\/\/[^/]+/, ''), event: e });
          } else {
            game.downloads.items.push({ kind: 'mark', t0: e.t, t1: e.t, color: colors.closed, title: e.name + ' ' + (e.args.file || ''), event: e });
          }
        } else if (e.kind === 'audio') {
          const was = { ...sound };
          soundState(sound, e);
          for (const what of ['muted', 'paused']) if (!sound[what]) soundSpan(what, was[what], e.t);
          game.sound.items.push({ kind: 'mark', t0: e.t, t1: e.t, row: e.name === 'volume' ? 0 : 1, color: colors.sound,
            title: soundWords(e), event: e });
        } else if (e.kind === 'run') {
          if (e.name === 'phase') { closePhase(e.t); phase = e; }
          if (e.name === 'app start' || e.name === 'restart') {
            // A new app run starts with its sound on.
            for (const what of ['muted', 'paused']) soundSpan(what, sound[what], e.t);
            soundState(sound, e);
          }
          const across = e.name === 'app start' || e.name === 'restart';
          game.run.items.push({ kind: 'mark', t0: e.t, t1: e.t, color: e.name === 'command' ? colors.held : colors.run, across,
            title: e.name + (e.args && (e.args.name || e.args.scene || e.args.line) ? ' ' + (e.args.name || e.args.scene || e.args.line) : ''),
            event: e });
        }
      }
      closePhase(end, true);
      for (const what of ['muted', 'paused']) soundSpan(what, sound[what], end, true);
      game.downloads.rows = Math.max(1, rowEnds.length);
      this.lanes = [...labelLanes.values(), ...netLanes.values(), ...Object.values(game)];
      for (const lane of this.lanes) {
        lane.items.sort((a, b) => a.t0 - b.t0 || (b.under ? 1 : 0) - (a.under ? 1 : 0));
        lane.longest = lane.items.reduce((m, i) => Math.max(m, i.t1 - i.t0), 0);
      }
      this.open = this.lanes.flatMap((lane) => lane.items.filter((i) => i.open).map((item) => ({ lane, item })));
      let y = axisHeight;
      let group = null;
      for (const lane of this.lanes) {
        if (lane.group !== group) { group = lane.group; lane.heading = true; y += groupHeight; }
        lane.y = y;
        lane.height = laneHeight * (lane.rows || 1);
        y += lane.height;
      }
      this.height = y + 4;
      this.canvas.setAttribute('aria-label', 'Timeline with the lanes ' + this.lanes.map((l) => l.name).join(', '));
    }

    fit() {
      const first = this.first();
      this.view = [first, first + Math.max(this.now - first, 1) * 1.02];
      this.follow = false;
      const box = this.toolbar.querySelector('.follow');
      if (box) box.checked = false;
      this.draw();
    }

    zoom(factor, at) {
      if (!this.view) return;
      const [t0, t1] = this.view;
      const pivot = at !== undefined ? at : (t0 + t1) / 2;
      const width = Math.min(Math.max((t1 - t0) * factor, 0.001), Math.max(this.now, 1) * 4);
      const share = (pivot - t0) / (t1 - t0);
      this.view = [pivot - width * share, pivot - width * share + width];
      this.draw();
    }

    x(t) { return gutter + (t - this.view[0]) / (this.view[1] - this.view[0]) * (this.width - gutter); }
    t(x) { return this.view[0] + (x - gutter) / (this.width - gutter) * (this.view[1] - this.view[0]); }

    listen() {
      const canvas = this.canvas;
      canvas.addEventListener('wheel', (e) => {
        e.preventDefault();
        const box = canvas.getBoundingClientRect();
        if (Math.abs(e.deltaX) > Math.abs(e.deltaY) || e.shiftKey) {
          const shift = (e.deltaX || e.deltaY) / (this.width - gutter) * (this.view[1] - this.view[0]);
          this.view = [this.view[0] + shift, this.view[1] + shift];
          this.draw();
        } else {
          this.zoom(Math.pow(1.0015, e.deltaY), this.t(e.clientX - box.left));
        }
      }, { passive: false });
      let drag = null;
      canvas.addEventListener('pointerdown', (e) => {
        drag = { x: e.clientX, view: this.view.slice(), moved: false };
        canvas.setPointerCapture(e.pointerId);
      });
      canvas.addEventListener('pointermove', (e) => {
        if (!drag) return;
        const dx = e.clientX - drag.x;
        if (Math.abs(dx) > 3) drag.moved = true;
        if (!drag.moved) return;
        const shift = -dx / (this.width - gutter) * (drag.view[1] - drag.view[0]);
        this.view = [drag.view[0] + shift, drag.view[1] + shift];
        this.follow = false;
        const box = this.toolbar.querySelector('.follow');
        if (box) box.checked = false;
        this.draw();
      });
      canvas.addEventListener('pointerup', (e) => {
        const wasDrag = drag && drag.moved;
        drag = null;
        if (wasDrag) return;
        const box = canvas.getBoundingClientRect();
        const item = this.hit(e.clientX - box.left, e.clientY - box.top);
        if (item) this.select(item);
      });
    }

    hit(x, y) {
      const lane = this.lanes.find((l) => y >= l.y && y < l.y + l.height);
      if (!lane || x < gutter) return null;
      let best = null;
      let bestDistance = 5;
      for (const item of lane.items) {
        const x0 = this.x(item.t0), x1 = this.x(item.t1);
        if (x1 < x - 6 || x0 > x + 6) continue;
        if (lane.rows > 1 && Math.floor((y - lane.y) / laneHeight) !== item.row) continue;
        const distance = item.kind === 'mark' ? Math.abs(x0 - x) : (x >= x0 - 2 && x <= x1 + 2 ? 4 : 99);
        if (distance < bestDistance || (distance === bestDistance && best && best.under)) { best = item; bestDistance = distance; }
      }
      return best;
    }

    select(item) {
      this.selected = item;
      if (item.request) this.details.replaceChildren(requestDetails(item.request, this.byRequest.get(item.request.id)));
      else this.details.replaceChildren(eventDetails(item));
      if (this.options.onSelect) this.options.onSelect(item);
      this.draw();
    }

    // Where an item is drawn, in the canvas's pixels: the middle of its bar or mark.
    placeOf(item) {
      const lane = this.lanes.find((l) => l.items.includes(item));
      return { x: (Math.max(this.x(item.t0), gutter) + Math.min(this.x(item.t1), this.width)) / 2,
        y: lane.y + (item.row || 0) * laneHeight + laneHeight / 2 };
    }

    items() { this.layout(); return this.lanes.flatMap((l) => l.items); }

    // Selects the request with this id, as a click on its bar would.
    selectRequest(id) {
      this.layout();
      for (const lane of this.lanes)
        for (const item of lane.items)
          if (item.request && item.request.id === id) { this.select(item); return true; }
      return false;
    }

    draw() {
      if (!this.view || !this.root.isConnected || this.root.offsetParent === null) return;
      this.layout();
      const ratio = window.devicePixelRatio || 1;
      this.width = Math.max(400, this.canvas.parentElement.clientWidth);
      const height = this.height;
      if (this.canvas.width !== Math.round(this.width * ratio) || this.canvas.height !== Math.round(height * ratio)) {
        this.canvas.width = Math.round(this.width * ratio);
        this.canvas.height = Math.round(height * ratio);
        this.canvas.style.width = this.width + 'px';
        this.canvas.style.height = height + 'px';
      }
      const g = this.canvas.getContext('2d');
      g.setTransform(ratio, 0, 0, ratio, 0, 0);
      g.clearRect(0, 0, this.width, height);
      g.font = '11px system-ui, sans-serif';
      g.textBaseline = 'middle';
      const [v0, v1] = this.view;
      this.toolbar.querySelector('.timeline-range').textContent = ' ' + seconds(Math.max(0, v0)) + ' s – ' + seconds(v1) + ' s ';
      // Lanes and their names.
      for (const lane of this.lanes) {
        if (lane.heading) {
          g.fillStyle = '#1d232b';
          g.font = '600 12px system-ui, sans-serif';
          g.fillText(lane.group, 6, lane.y - groupHeight / 2);
          g.font = '11px system-ui, sans-serif';
        }
        g.fillStyle = this.lanes.indexOf(lane) % 2 ? '#fbfbfc' : '#ffffff';
        g.fillRect(0, lane.y, this.width, lane.height);
        g.fillStyle = '#4a525e';
        g.fillText(lane.name.length > 24 ? lane.name.slice(0, 23) + '…' : lane.name, 14, lane.y + laneHeight / 2);
      }
      // The axis, with its grid.
      const step = niceStep((v1 - v0) / Math.max(1, (this.width - gutter) / 110));
      g.strokeStyle = '#e3e6ea';
      g.fillStyle = '#6b7380';
      for (let t = Math.ceil(v0 / step) * step; t <= v1; t += step) {
        const x = this.x(t);
        g.beginPath(); g.moveTo(x, axisHeight - 4); g.lineTo(x, height); g.stroke();
        if (t >= 0) g.fillText(clockText(t, step), x + 3, axisHeight / 2);
      }
      g.save();
      g.beginPath(); g.rect(gutter, 0, this.width - gutter, height); g.clip();
      for (const lane of this.lanes) this.drawLane(g, lane, v0 - lane.longest, v1, height);
      // Now, in a live run.
      if (this.options.live) {
        g.strokeStyle = '#1b6fd8';
        g.beginPath(); g.moveTo(this.x(this.now), axisHeight); g.lineTo(this.x(this.now), height); g.stroke();
      }
      g.restore();
    }

    drawLane(g, lane, from, to, height) {
      const items = lane.items;
      let lo = 0, hi = items.length;
      while (lo < hi) { const mid = (lo + hi) >> 1; if (items[mid].t0 < from) lo = mid + 1; else hi = mid; }
      // Zoomed out over a long run, thousands of marks and bars share a pixel: one is drawn for each.
      const lastMark = []; // per row
      let lastBar = -1;
      for (let i = lo; i < items.length && items[i].t0 <= to; ++i) {
        const item = items[i];
        const x0 = this.x(item.t0);
        const top = lane.y + (item.row || 0) * laneHeight;
        const chosen = this.selected === item || (this.selected && this.selected.request && this.selected.request === item.request);
        if (item.kind === 'mark') {
          const px = Math.round(x0);
          if (px === lastMark[item.row || 0] && !chosen && !item.across) continue;
          lastMark[item.row || 0] = px;
          if (item.across) {
            g.strokeStyle = 'rgba(29,35,43,0.35)';
            g.setLineDash([3, 3]);
            g.beginPath(); g.moveTo(x0, axisHeight); g.lineTo(x0, height); g.stroke();
            g.setLineDash([]);
          }
          g.fillStyle = item.color;
          g.beginPath();
          g.moveTo(x0, top + 4); g.lineTo(x0 + 4, top + laneHeight / 2); g.lineTo(x0, top + laneHeight - 4); g.lineTo(x0 - 4, top + laneHeight / 2);
          g.fill();
          if (chosen) { g.strokeStyle = '#000'; g.stroke(); }
          continue;
        }
        const x1 = Math.max(this.x(item.t1), x0 + 2);
        if (x1 - x0 <= 2 && !chosen && !item.under && item.row === undefined) {
          const px = Math.round(x0);
          if (px === lastBar) continue;
          lastBar = px;
        }
        const inset = item.under ? 2 : 4;
        g.fillStyle = item.color;
        g.globalAlpha = item.kind === 'request' ? 0.85 : 1;
        g.fillRect(x0, top + inset, x1 - x0, laneHeight - 2 * inset);
        g.globalAlpha = 1;
        if (chosen) { g.strokeStyle = '#000'; g.lineWidth = 2; g.strokeRect(x0, top + inset, x1 - x0, laneHeight - 2 * inset); g.lineWidth = 1; }
        if (item.request && x1 - x0 > 6) {
          // Its steps as ticks inside the bar, where there is room to tell them apart.
          g.fillStyle = '#ffffff';
          for (const s of item.request.steps) g.fillRect(this.x(s[0]) - 0.5, top + 3, 1.5, laneHeight - 6);
        }
        if (item.text && x1 - x0 > 40) {
          g.fillStyle = item.kind === 'request' ? '#ffffff' : '#1d232b';
          const left = Math.max(x0, gutter) + 3;
          g.save(); g.beginPath(); g.rect(left, top, x1 - left - 2, laneHeight); g.clip();
          g.fillText(item.text, left, top + laneHeight / 2);
          g.restore();
        }
      }
    }
  }

  return { Timeline, el, seconds, outcomeWords, outcomeClass, requestDetails, titles };
})();
