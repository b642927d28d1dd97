// The run report: one HTML file of a run, its data inlined as JSON (run-data; its form is described in
// inspector/RunReport.h), drawn by the same Timeline code as the inspector's page. Nothing is fetched.
// A day of play holds hundreds of thousands of records, so the rows are read once into the Timeline's shapes
// and only what is in view is ever in the page: a page of requests, the log's visible lines, the Timeline's
// visible span.
'use strict';

(() => {
  const el = PitstopTimeline.el;
  const seconds = PitstopTimeline.seconds;
  const data = JSON.parse(document.getElementById('run-data').textContent);
  const end = data.end;

  // ---- The records in the Timeline's shapes (timeline_json) ----
  const requests = [];
  const events = [];
  const log = []; // the records themselves: ['l', frame, time, level, text]
  for (const r of data.records) {
    if (r[0] === 'l') log.push(r);
    else if (r[0] === 'e') {
      const args = {};
      for (let i = 0; i + 1 < r[6].length; i += 2) args[r[6][i]] = r[6][i + 1];
      const e = { t: r[1], kind: r[2], name: r[3], args };
      if (r[4]) e.network = r[4];
      if (r[5]) e.request = r[5];
      events.push(e);
    } else if (r[0] === 'r') {
      const q = { id: r[1], label: r[2], system: r[3], order: r[4], frame: r[5], gameTime: r[6], start: r[7], steps: r[11] };
      if (r[8] !== null) q.end = r[8];
      if (r[9] !== null) q.shownBy = r[9];
      if (r[10] !== null) q.whyNone = r[10];
      requests.push(q);
    }
  }
  data.records = null; // the decoded rows are all that is kept
  requests.sort((a, b) => b.id - a.id);

  document.getElementById('report-title').textContent = data.title;
  document.title = 'Pitstop run report: ' + data.title;
  document.getElementById('summary').textContent = end.summary;
  const shown = requests.filter((r) => r.shownBy).length;
  const missed = end.missed;
  const gone = [[missed.requests, 'requests'], [missed.events, 'events'], [missed.log, 'log lines']].filter(([n]) => n > 0);
  document.getElementById('glance').textContent = end.counts.requests + ' ad requests, ' + shown + ' shown · '
    + end.counts.log + ' log lines · ' + seconds(end.now) + ' s of play'
    + (gone.length ? ' · not in this report: the first ' + gone.map(([n, what]) => n + ' ' + what).join(', ')
      + ', gone before it began' : '');

  const panels = { timeline: null };
  function selectPanel(name) {
    for (const tab of document.querySelectorAll('#tabs button')) tab.setAttribute('aria-selected', tab.dataset.panel === name);
    for (const panel of document.querySelectorAll('.panel')) panel.hidden = panel.id !== 'panel-' + name;
    if (name === 'timeline' && !panels.timeline) {
      panels.timeline = new PitstopTimeline.Timeline(document.getElementById('timeline'), {});
      panels.timeline.merge({ requests, events, now: end.now });
    } else if (name === 'timeline') panels.timeline.draw();
    if (name === 'requests') filterRequests();
    if (name === 'log') logFilter();
  }
  for (const tab of document.querySelectorAll('#tabs button')) tab.addEventListener('click', () => selectPanel(tab.dataset.panel));

  // ---- Requests: newest first, a page at a time ----
  const eventsOf = new Map();
  for (const e of events)
    if (e.request) { if (!eventsOf.has(e.request)) eventsOf.set(e.request, []); eventsOf.get(e.request).push(e); }
  function requestRow(r) {
    const cls = PitstopTimeline.outcomeClass(r);
    return el('tr', { 'data-id': r.id, 'data-label': r.label, onclick: () => {
      document.getElementById('request-details').replaceChildren(PitstopTimeline.requestDetails(r, eventsOf.get(r.id)));
    } }, el('td', {}, r.id), el('td', {}, r.label), el('td', {}, r.system), el('td', {}, seconds(r.start)),
    el('td', {}, r.steps.map((s) => el('span', { className: 'step' + (s[4] === 'show' ? ' show' : '') },
      s[1] + ' ' + (s[2] ? s[2] + ' ' + s[3] + ' → ' : '') + s[4]))),
    el('td', { className: 'outcome ' + cls }, PitstopTimeline.outcomeWords(r)),
    el('td', {}, r.end !== undefined ? (r.end - r.start).toFixed(3) : ''));
  }
  const pageSize = 100;
  let found = requests;
  let page = 0;
  function filterRequests() {
    const label = document.getElementById('request-label').value.trim().toLowerCase();
    const network = document.getElementById('request-network').value;
    const outcome = document.getElementById('request-outcome').value;
    found = requests.filter((r) => (!label || r.label.toLowerCase().includes(label))
      && (!network || r.steps.some((s) => s[1] === network) || r.shownBy === network)
      && (!outcome || PitstopTimeline.outcomeClass(r) === outcome));
    page = 0;
    renderRequests();
  }
  function renderRequests() {
    const pages = Math.max(1, Math.ceil(found.length / pageSize));
    page = Math.min(Math.max(page, 0), pages - 1);
    document.getElementById('requests').replaceChildren(...found.slice(page * pageSize, (page + 1) * pageSize).map(requestRow));
    document.getElementById('request-count').textContent = found.length + ' of ' + requests.length;
    document.getElementById('request-page').textContent = 'page ' + (page + 1) + ' of ' + pages;
    document.getElementById('request-newer').disabled = page === 0;
    document.getElementById('request-older').disabled = page === pages - 1;
  }
  const turn = (to) => () => { page = to(page); renderRequests(); };
  document.getElementById('request-newest').addEventListener('click', turn(() => 0));
  document.getElementById('request-newer').addEventListener('click', turn((p) => p - 1));
  document.getElementById('request-older').addEventListener('click', turn((p) => p + 1));
  document.getElementById('request-oldest').addEventListener('click', turn(() => Infinity));
  document.getElementById('request-label').addEventListener('input', filterRequests);
  document.getElementById('request-network').addEventListener('change', filterRequests);
  document.getElementById('request-outcome').addEventListener('change', filterRequests);

  // ---- Log: only the rows in view are in the page ----
  const rowHeight = 18;
  let filtered = [];
  function logFilter() {
    const level = document.getElementById('log-level').value;
    const text = document.getElementById('log-text').value.toLowerCase();
    filtered = level || text ? log.filter((l) => (!level || l[3] === level) && (!text || l[4].toLowerCase().includes(text))) : log;
    document.getElementById('log-count').textContent = filtered.length + ' of ' + log.length + ' lines';
    renderLog();
  }
  function renderLog() {
    const view = document.getElementById('log-view');
    document.getElementById('log-spacer').style.height = (filtered.length * rowHeight) + 'px';
    const first = Math.max(0, Math.floor(view.scrollTop / rowHeight) - 20);
    const last = Math.min(filtered.length, first + Math.ceil(view.clientHeight / rowHeight) + 40);
    const rows = document.getElementById('log-rows');
    rows.style.top = (first * rowHeight) + 'px';
    rows.replaceChildren(...filtered.slice(first, last).map((l) =>
      el('div', { className: 'log-row ' + l[3] }, l[1] + ' ' + l[2].toFixed(3) + ' ' + l[3] + ' ' + l[4])));
  }
  document.getElementById('log-view').addEventListener('scroll', renderLog);
  document.getElementById('log-level').addEventListener('change', logFilter);
  document.getElementById('log-text').addEventListener('input', logFilter);
})();
