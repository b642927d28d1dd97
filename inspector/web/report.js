// The run report: one HTML file of a finished run, its data inlined as JSON (run-data), drawn by the same
// Timeline code as the inspector's page. Nothing is fetched.
'use strict';

(() => {
  const el = PitstopTimeline.el;
  const seconds = PitstopTimeline.seconds;
  const data = JSON.parse(document.getElementById('run-data').textContent);
  document.getElementById('report-title').textContent = data.title;
  document.title = 'Pitstop run report: ' + data.title;
  document.getElementById('summary').textContent = data.summary;
  const requests = [...data.timeline.requests].sort((a, b) => b.id - a.id);
  const shown = requests.filter((r) => r.shownBy).length;
  document.getElementById('glance').textContent = requests.length + ' ad requests, ' + shown + ' shown · '
    + data.log.length + ' log lines · ' + seconds(data.timeline.now) + ' s of play';

  const panels = { timeline: null };
  function selectPanel(name) {
    for (const tab of document.querySelectorAll('#tabs button')) tab.setAttribute('aria-selected', tab.dataset.panel === name);
    for (const panel of document.querySelectorAll('.panel')) panel.hidden = panel.id !== 'panel-' + name;
    if (name === 'timeline' && !panels.timeline) {
      panels.timeline = new PitstopTimeline.Timeline(document.getElementById('timeline'), {});
      panels.timeline.merge(data.timeline);
    } else if (name === 'timeline') panels.timeline.draw();
    if (name === 'requests') renderRequests();
    if (name === 'log') logFilter();
  }
  for (const tab of document.querySelectorAll('#tabs button')) tab.addEventListener('click', () => selectPanel(tab.dataset.panel));

  // ---- Requests ----
  const eventsOf = new Map();
  for (const e of data.timeline.events)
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
  function renderRequests() {
    const label = document.getElementById('request-label').value.trim().toLowerCase();
    const network = document.getElementById('request-network').value;
    const outcome = document.getElementById('request-outcome').value;
    const found = requests.filter((r) => (!label || r.label.toLowerCase().includes(label))
      && (!network || r.steps.some((s) => s[1] === network) || r.shownBy === network)
      && (!outcome || PitstopTimeline.outcomeClass(r) === outcome));
    // The newest 500 rows keep the page quick with a long run; the filters reach the rest.
    document.getElementById('requests').replaceChildren(...found.slice(0, 500).map(requestRow));
    document.getElementById('request-count').textContent = found.length + ' of ' + requests.length
      + (found.length > 500 ? ' (the newest 500 shown)' : '');
  }
  document.getElementById('request-label').addEventListener('input', renderRequests);
  document.getElementById('request-network').addEventListener('change', renderRequests);
  document.getElementById('request-outcome').addEventListener('change', renderRequests);

  // ---- Log: only the rows in view are in the page ----
  const rowHeight = 18;
  let filtered = [];
  function logFilter() {
    const level = document.getElementById('log-level').value;
    const text = document.getElementById('log-text').value.toLowerCase();
    filtered = data.log.filter((l) => (!level || l[2] === level) && (!text || l[3].toLowerCase().includes(text)));
    document.getElementById('log-count').textContent = filtered.length + ' of ' + data.log.length + ' lines';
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
      el('div', { className: 'log-row ' + l[2] }, l[0] + ' ' + l[1].toFixed(3) + ' ' + l[2] + ' ' + l[3])));
  }
  document.getElementById('log-view').addEventListener('scroll', renderLog);
  document.getElementById('log-level').addEventListener('change', logFilter);
  document.getElementById('log-text').addEventListener('input', logFilter);
})();
