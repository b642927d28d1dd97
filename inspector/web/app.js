// The inspector's page: panels over the JSON API of `pitstop inspect`. No build step, nothing from outside.
'use strict';

// The token comes in the address the inspector printed, or, after a reload (the session kept by the page's
// cookie), in the address of this script, which the served page names with it.
const token = new URLSearchParams(location.search).get('token')
  || new URL(document.currentScript.src).searchParams.get('token') || '';
// The token stays in memory only; the address bar loses it so it is not shared by accident.
history.replaceState(null, '', location.pathname);

const state = { panel: 'screen', status: null, networks: null, requests: [], logLines: [], logFirst: 0, logMarks: [],
  logTotal: 0, logBusy: false, seenTrace: -1, seenFrame: -1, seenLog: -1, lastPanel: 0, refreshing: false, again: false };

// The one element builder, shared with the Timeline's drawing code (timeline.js, loaded first).
const el = PitstopTimeline.el;

async function api(path, options = {}) {
  const response = await fetch(path, { ...options, headers: { ...(options.headers || {}), Authorization: 'Bearer ' + token } });
  const type = response.headers.get('Content-Type') || '';
  const body = type.includes('json') ? await response.json() : await response.text();
  if (!response.ok) throw new Error((body && body.error) || response.statusText);
  return body;
}

function show(text, isError) {
  const box = document.getElementById('message');
  box.textContent = text || '';
  box.className = 'message' + (text ? ' shown' : '') + (isError ? ' error' : '');
}

// A scenario word: quoted when it holds spaces, quotes or starts a comment.
function word(text) {
  text = String(text);
  if (text !== '' && !/[\s"\\]/.test(text) && text[0] !== '#') return text;
  return '"' + text.replace(/[\\"]/g, (c) => '\\' + c) + '"';
}

async function command(line) {
  try {
    const answer = await api('/api/command', { method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ line }) });
    show(line + ': ' + (answer.output || 'done'));
    updateStatus(answer.state);
    refresh(true);
    return true;
  } catch (error) {
    show(line + ': ' + error.message, true);
    // A refused change leaves the controls showing what the game holds, not what was asked.
    refresh(true);
    return false;
  }
}

document.getElementById('command-form').addEventListener('submit', async (e) => {
  e.preventDefault();
  const input = document.getElementById('command-line');
  if (input.value.trim() && await command(input.value.trim())) input.value = '';
});

// ---- Clock ---------------------------------------------------------------------------------------------
function updateStatus(status) {
  if (!status) return;
  state.status = status;
  document.getElementById('frame').textContent = status.frame;
  // One clock on the page: unscaled seconds since the first app start, as the log, Requests and Timeline have it.
  document.getElementById('game-time').textContent = status.realTime.toFixed(2);
  document.getElementById('scene').textContent = status.scene || '–';
  document.getElementById('speed').textContent = status.paused ? 'paused' : status.speed;
  for (const button of document.querySelectorAll('[data-clock]'))
    button.classList.toggle('on', button.dataset.clock === status.speed);
}

for (const button of document.querySelectorAll('[data-clock]'))
  button.addEventListener('click', async () => {
    try {
      updateStatus(await api('/api/clock', { method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ mode: button.dataset.clock }) }));
      // No frame runs while paused to bring a refresh: the panel reads the game once more now.
      refresh(true);
    } catch (error) { show(error.message, true); }
  });
document.getElementById('step-frame').addEventListener('click', () => command('frames 1'));
document.getElementById('step-run').addEventListener('click', () => {
  const seconds = Number(document.getElementById('step-seconds').value);
  if (seconds > 0) command('wait ' + seconds);
});
document.getElementById('restart').addEventListener('click', async () => {
  if (await command('restart')) await command('load ' + word(state.status ? state.status.startScene : 'StartUp'));
});

// ---- Screen --------------------------------------------------------------------------------------------
function treeNode(object) {
  const types = object.components.map((c) => c.type + (c.enabled ? '' : ' (disabled)')).join(', ');
  const parts = [el('span', { className: 'name' }, object.name), el('span', { className: 'types' }, types)];
  if (object.text !== undefined) parts.push(el('span', { className: 'text' }, '“' + object.text + '”'));
  if (object.picture) {
    const src = '/api/picture?path=' + encodeURIComponent(object.path) + '&token=' + encodeURIComponent(token)
      + '&v=' + object.picture.id + '-' + object.picture.width + 'x' + object.picture.height;
    parts.push(el('img', { src, alt: object.picture.asset || 'downloaded picture',
      title: (object.picture.asset || 'downloaded') + ' ' + object.picture.width + '×' + object.picture.height }));
  }
  if (object.button)
    parts.push(el('button', { className: 'press', 'data-path': object.path, disabled: !object.button.pressable,
      title: object.button.pressable ? 'Press it in the game' : 'hidden or disabled',
      onclick: () => command('press ' + word(object.path)) }, 'Press'));
  return el('li', {}, el('div', { className: 'node' + (object.active ? '' : ' inactive'), 'data-path': object.path }, parts),
    object.children.length ? el('ul', {}, object.children.map(treeNode)) : null);
}

let shownTree = '';
async function refreshTree() {
  const tree = await api('/api/tree');
  // An unchanged tree keeps its elements, so a button under the pointer is not replaced mid-click.
  const text = JSON.stringify(tree);
  if (text === shownTree) return;
  shownTree = text;
  const box = document.getElementById('tree');
  const scroll = document.scrollingElement.scrollTop;
  box.replaceChildren(el('ul', {}, tree.objects.map(treeNode)));
  document.scrollingElement.scrollTop = scroll;
}

// ---- Networks ------------------------------------------------------------------------------------------
function behaviourChoices(network) {
  return network.word === 'unity' ? ['ready', 'unready'] : ['fill', 'nofill'];
}

// A control of the Networks panel runs its command, and the panel is drawn again from what the game holds
// (taken, refused, or changed by the game). A refused one goes back at once to the value it was drawn with.
let redrawing = false;
async function setting(control, line) {
  if (redrawing) return; // a field taken out of the page is not a change asked for
  control.dataset.sent = control.value;
  if (await command(line)) return;
  delete control.dataset.sent;
  if (control.tagName === 'SELECT') for (const option of control.options) option.selected = option.defaultSelected;
  else control.value = control.defaultValue;
}

// A number is sent with Enter or when its field is left, once for each new value (a field drawn again while
// its text was being typed sends that text with Enter too).
function numberField(network, name, value) {
  const input = el('input', { type: 'number', min: 0, step: 0.1, value: value ?? 0, 'data-setting': name });
  const send = () => {
    if (input.value !== input.defaultValue && input.value !== input.dataset.sent)
      setting(input, ['sdk', network.word, name, input.value].map(word).join(' '));
  };
  input.addEventListener('keydown', (e) => { if (e.key === 'Enter') send(); });
  input.addEventListener('change', send);
  return input;
}

function networkCard(network) {
  const kinds = el('tbody', {}, network.kinds.map((k) => {
    const choice = el('select', { 'data-kind': k.kind, onchange: (e) => setting(e.target, ['sdk', network.word, k.kind, e.target.value].map(word).join(' ')) },
      behaviourChoices(network).map((b) => el('option', { value: b, selected: k.behaviour.split(' ')[0] === b }, b)));
    const stateClass = k.state === 'ready' || k.state === 'on screen' ? 'good' : k.state === 'failed' ? 'bad' : '';
    return el('tr', {}, el('td', {}, k.kind), el('td', {}, choice),
      el('td', {}, el('span', { className: 'badge ' + stateClass }, k.state), k.reason ? ' ' + k.reason : ''));
  }));
  const number = (name, label, value) => el('label', {}, label + ' ', numberField(network, name, value), ' s ');
  const controls = [];
  if (network.latency !== undefined) controls.push(number('latency', 'latency', network.latency), number('show-time', 'show time', network.showTime));
  if (network.result !== undefined)
    controls.push(el('label', {}, 'show result ', el('select', { 'data-setting': 'result', onchange: (e) => setting(e.target, 'sdk unity result ' + e.target.value) },
      ['finished', 'skipped', 'failed'].map((r) => el('option', { selected: network.result === r }, r)))));
  const ids = Object.entries(network.ids).map(([k, v]) => [k + ' ', el('code', {}, String(v) || '–'), ' ']);
  const counters = Object.entries(network.counters).map(([k, v]) => [k + ' ', el('code', {}, v), ' · ']);
  return el('div', { className: 'network', 'data-network': network.word },
    el('h3', {}, network.title, el('span', { className: 'badge ' + (network.setUp ? 'good' : '') }, network.setUp ? 'set up' : 'not set up')),
    el('div', { className: 'ids' }, ids, network.note ? el('i', {}, network.note) : null),
    network.kinds.length ? el('table', { className: 'grid kinds' }, el('thead', {}, el('tr', {}, el('th', {}, 'Ad kind'),
      el('th', {}, 'Behaviour'), el('th', {}, 'Now'))), kinds) : null,
    controls.length ? el('p', {}, controls) : null,
    el('div', { className: 'counters' }, counters.length ? counters : 'no calls yet'),
    network.events.length ? el('ul', { className: 'events' }, network.events.map((e) =>
      el('li', {}, e.time.toFixed(2) + ' s ' + e.name + ' ' + Object.entries(e.args).map(([k, v]) => k + '=' + v).join(' ')))) : null);
}

async function refreshNetworks() {
  const data = await api('/api/networks');
  state.networks = data.networks;
  // Every control shows the game's value, except a number being typed and not yet sent: it keeps its text
  // and the focus while the panel is drawn again around it.
  const focused = document.activeElement && document.activeElement.matches('#networks input') ? document.activeElement : null;
  const typed = focused && focused.value !== focused.defaultValue && focused.value !== focused.dataset.sent ? focused.value : null;
  const where = focused && '[data-network="' + focused.closest('.network').dataset.network + '"] input[data-setting="'
    + focused.dataset.setting + '"]';
  const box = document.getElementById('networks');
  redrawing = true;
  try { box.replaceChildren(...data.networks.map(networkCard)); } finally { redrawing = false; }
  const again = where && box.querySelector(where);
  if (again) {
    if (typed !== null) again.value = typed;
    again.focus();
  }
  const select = document.getElementById('single-source');
  if (select.options.length === 1)
    for (const n of data.networks.filter((n) => n.word !== 'games')) select.append(el('option', { value: n.word }, n.title));
  select.value = data.singleSource || '';
}

// Single source: one operation of the game, between two frames; the game says which network it is.
document.getElementById('single-source').addEventListener('change', (e) =>
  command('sdk single-source ' + (e.target.value || 'all')));

// ---- Requests ------------------------------------------------------------------------------------------
// A request of /api/requests in the Timeline's shape, for the words of its outcome.
function timelineShape(r) {
  return { end: r.finished ? r.end.realTime : undefined, shownBy: r.shownBy, whyNone: r.whyNone,
    steps: r.steps.map((s) => [s.at.realTime, s.network, s.question, s.answer, s.action, s.format || '']) };
}

// A request: each step with the time since the request began, the outcome in words, and the SDK events that
// answered it beside them.
function requestRow(r) {
  const start = r.start.realTime;
  const since = (t) => '+' + (t - start).toFixed(3) + ' s';
  const steps = r.steps.map((s) => el('span', { className: 'step' + (s.action === 'show' ? ' show' : ''), title: 'at ' + since(s.at.realTime) },
    s.network + (s.question ? ' ' + s.question : '') + (s.answer ? ' ' + s.answer : '') + ' → ' + s.action,
    el('span', { className: 'types' }, ' ' + since(s.at.realTime))));
  const events = r.events.length ? el('ul', { className: 'events' }, r.events.map((e) => el('li', {},
    since(e.at.realTime) + ' ' + (e.network || '') + ' ' + e.name + ' ' + Object.entries(e.args).map(([k, v]) => k + '=' + v).join(' ')))) : null;
  const cls = PitstopTimeline.outcomeClass(timelineShape(r));
  const outcome = el('span', { className: 'outcome ' + cls }, !r.finished ? 'waiting' : PitstopTimeline.outcomeWords(timelineShape(r)));
  const copy = el('button', { onclick: () => copyText(JSON.stringify(r, null, 2)) }, 'Copy JSON');
  return el('tr', { 'data-label': r.label, 'data-id': r.id }, el('td', {}, r.id), el('td', {}, r.label), el('td', {}, r.system),
    el('td', {}, start.toFixed(2)), el('td', {}, r.order.length ? el('div', { className: 'types' }, 'order ' + r.order.join(', ')) : null, steps, events),
    el('td', {}, outcome), el('td', {}, r.latency !== undefined ? r.latency.toFixed(3) : ''), el('td', {}, copy));
}

// What the page holds of a long session: the newest requests, timeline items and log lines. Older ones
// leave it (the counts say how many); the saved scenario's report or trace file has every one.
const keep = { requests: 1000, timelineRequests: 1000, timelineEvents: 10000, logLines: 20000, recordingLines: 1000 };
const olderElsewhere = 'see the report or the trace file (pitstop run --report, --trace of the saved scenario)';

function renderRequests() {
  const label = document.getElementById('request-label').value.trim().toLowerCase();
  const network = document.getElementById('request-network').value;
  const shown = state.requests.filter((r) => (!label || r.label.toLowerCase().includes(label))
    && (!network || r.steps.some((s) => s.network === network) || r.shownBy === network));
  // The newest 500 rows keep the page quick; the filter reaches the rest of what is held.
  document.getElementById('requests').replaceChildren(...shown.slice(0, 500).map(requestRow));
  document.getElementById('request-count').textContent = shown.length + ' of ' + state.requests.length
    + (requestsDropped ? ' · ' + requestsDropped + ' older requests left this page: ' + olderElsewhere : '');
}

// Only requests that are new or still open are asked for again, so an hour's trace costs no more than a minute's.
const requestsById = new Map();
let requestsDropped = 0;
async function refreshRequests() {
  let from = Infinity;
  for (const r of requestsById.values()) if (!r.finished) from = Math.min(from, r.id);
  if (from === Infinity) from = requestsById.size ? Math.max(...requestsById.keys()) + 1 : 1;
  const data = await api('/api/requests?from=' + from);
  const answered = new Set(data.requests.map((r) => r.id));
  for (const r of data.requests) requestsById.set(r.id, r);
  // An open request the game no longer holds will never be told of again: it leaves the page too.
  for (const [id, r] of requestsById) if (!r.finished && id >= from && id <= data.total && !answered.has(id)) {
    requestsById.delete(id);
    ++requestsDropped;
  }
  const ids = [...requestsById.keys()].sort((a, b) => b - a);
  for (const id of ids.slice(keep.requests)) {
    requestsById.delete(id);
    ++requestsDropped;
  }
  state.requests = ids.slice(0, keep.requests).map((id) => requestsById.get(id));
  renderRequests();
}
document.getElementById('request-label').addEventListener('input', renderRequests);
// Every request of the session in one file, as /api/requests gives them (steps and SDK events included).
document.getElementById('export-requests').addEventListener('click', async () => {
  download('inspector-requests.json', JSON.stringify(await api('/api/requests'), null, 2), 'application/json');
});
document.getElementById('request-network').addEventListener('change', renderRequests);

// Hands a text to the browser as a file to save.
function download(name, text, type) {
  const link = el('a', { href: URL.createObjectURL(new Blob([text], { type })), download: name });
  document.body.append(link);
  link.click();
  link.remove();
}

async function copyText(text) {
  try { await navigator.clipboard.writeText(text); show('copied'); } catch {
    const area = el('textarea', {}, text);
    document.body.append(area);
    area.select();
    document.execCommand('copy');
    area.remove();
    show('copied');
  }
}

// ---- Timeline -----------------------------------------------------------------------------------------
let timeline = null;
async function refreshTimeline() {
  if (!timeline) timeline = new PitstopTimeline.Timeline(document.getElementById('timeline'), { live: true,
    keep: { requests: keep.timelineRequests, events: keep.timelineEvents }, olderElsewhere });
  const data = await api('/api/timeline?since=' + timeline.order);
  timeline.merge(data);
}

// ---- Player data ---------------------------------------------------------------------------------------
// A value is edited in its row and saved with Enter or Save; a key is added below the table or deleted.
function prefRow(e) {
  const input = el('input', { className: 'pref-value', value: String(e.value), 'aria-label': 'value of ' + e.key });
  const save = () => command(['pref', 'set', e.key, e.kind, input.value].map(word).join(' '));
  input.addEventListener('keydown', (k) => { if (k.key === 'Enter') save(); });
  return el('tr', { 'data-key': e.key }, el('td', {}, e.key), el('td', {}, e.kind + (e.array ? ' (' + e.array.type + ' array)' : '')),
    el('td', {}, e.array ? el('div', {}, '[' + e.array.values.join(', ') + ']', el('div', { className: 'types' }, e.value)) : input),
    el('td', {}, e.array ? null : el('button', { className: 'save', onclick: save }, 'Save'), ' ',
      el('button', { className: 'delete', onclick: () => command(['pref', 'delete', e.key].map(word).join(' ')) }, 'Delete')));
}

let shownPrefs = '';
async function refreshPrefs() {
  const data = await api('/api/prefs');
  document.getElementById('coins').textContent = data.coins;
  document.getElementById('guns').textContent = data.guns.join(', ');
  // A value being typed keeps its text while the game runs on.
  const text = JSON.stringify(data.entries);
  if (text === shownPrefs || (document.activeElement && document.activeElement.matches('#prefs input'))) return;
  shownPrefs = text;
  document.getElementById('prefs').replaceChildren(...data.entries.map(prefRow));
}
document.getElementById('pref-add').addEventListener('submit', (e) => {
  e.preventDefault();
  const key = document.getElementById('pref-add-key').value;
  if (!key) return;
  command(['pref', 'set', key, document.getElementById('pref-add-kind').value, document.getElementById('pref-add-value').value]
    .map(word).join(' '));
});

// ---- Downloads -----------------------------------------------------------------------------------------
async function refreshDownloads() {
  const data = await api('/api/downloads');
  document.getElementById('downloads').replaceChildren(...(data.requests.length ? data.requests.map((d) => el('tr', {},
    el('td', {}, d.url || ''), el('td', {}, d.status || ''), el('td', {}, d.bytes || ''), el('td', {}, d.duration || ''),
    el('td', {}, d.error || ''))) : [el('tr', {}, el('td', { colspan: 5, className: 'hint' }, 'no HTTP request recorded yet'))]));
  document.getElementById('writes').replaceChildren(...data.writes.map((w) => el('tr', {}, el('td', {}, w.file || ''),
    el('td', {}, w.bytes || ''), el('td', {}, w.written || ''), el('td', {}, w.at.realTime.toFixed(2)))));
  document.getElementById('files').replaceChildren(...data.files.map((f) => el('tr', {}, el('td', {}, f.name), el('td', {}, f.bytes))));
}

// ---- Log -----------------------------------------------------------------------------------------------
const rowHeight = 18;
let logFiltered = [];
let logFilterKey = null;
let logScanned = 0;
let logShown = 0;

// New lines are filtered as they come; a changed filter starts again from the first line.
function logFilter() {
  const level = document.getElementById('log-level').value;
  const text = document.getElementById('log-text').value.toLowerCase();
  const key = level + '\u0000' + text + '\u0000' + state.logMarks.length;
  if (key !== logFilterKey) {
    logFilterKey = key;
    logFiltered = [];
    logScanned = 0;
    logShown = 0;
  }
  const marks = new Map(state.logMarks.map((m) => [m.line, m.text]));
  for (; logScanned < state.logLines.length; ++logScanned) {
    const line = state.logLines[logScanned];
    if (marks.has(state.logFirst + logScanned)) logFiltered.push({ mark: marks.get(state.logFirst + logScanned) });
    if ((!level || line.level === level) && (!text || line.text.toLowerCase().includes(text))) {
      logFiltered.push(line);
      ++logShown;
    }
  }
  document.getElementById('log-count').textContent = logShown + ' of ' + state.logLines.length + ' lines'
    + (state.logFirst ? ' · ' + state.logFirst + ' older lines left this page: ' + olderElsewhere : '');
  renderLog();
}

// Only the rows in view are in the page, so 100,000 lines scroll as smoothly as 100.
function renderLog() {
  const view = document.getElementById('log-view');
  document.getElementById('log-spacer').style.height = (logFiltered.length * rowHeight) + 'px';
  if (document.getElementById('log-follow').checked) view.scrollTop = view.scrollHeight;
  const first = Math.max(0, Math.floor(view.scrollTop / rowHeight) - 20);
  const last = Math.min(logFiltered.length, first + Math.ceil(view.clientHeight / rowHeight) + 40);
  const rows = document.getElementById('log-rows');
  rows.style.top = (first * rowHeight) + 'px';
  rows.replaceChildren(...logFiltered.slice(first, last).map((line) => line.mark
    ? el('div', { className: 'log-row mark' }, '── ' + line.mark + ' ──')
    : el('div', { className: 'log-row ' + line.level }, line.frame + ' ' + line.time.toFixed(3) + ' ' + line.level + ' ' + line.text)));
}

async function refreshLog() {
  if (state.logBusy) return;
  state.logBusy = true;
  try {
    for (;;) {
      const since = state.logFirst + state.logLines.length;
      const page = await api('/api/log?since=' + since);
      // The log keeps a window of its newest lines: a page that joins a long session, or falls behind it,
      // starts again where the window starts. The page keeps a window of its own too.
      if (page.from !== since) {
        state.logLines = [];
        state.logFirst = page.from;
        logFilterKey = null;
      }
      state.logLines.push(...page.lines);
      if (state.logLines.length > keep.logLines) {
        state.logLines.splice(0, keep.logLines / 2);
        state.logFirst += keep.logLines / 2;
        logFilterKey = null;
      }
      for (const mark of page.marks) if (!state.logMarks.some((m) => m.line === mark.line && m.text === mark.text)) state.logMarks.push(mark);
      state.logMarks = state.logMarks.filter((m) => m.line >= state.logFirst);
      if (state.logFirst + state.logLines.length >= page.total || page.lines.length === 0) break;
    }
  } finally { state.logBusy = false; }
  if (state.panel === 'log') logFilter();
}
document.getElementById('log-view').addEventListener('scroll', () => {
  const view = document.getElementById('log-view');
  document.getElementById('log-follow').checked = view.scrollTop + view.clientHeight >= view.scrollHeight - rowHeight;
  renderLog();
});
document.getElementById('log-level').addEventListener('change', logFilter);
document.getElementById('log-text').addEventListener('input', logFilter);

// ---- Recording -----------------------------------------------------------------------------------------
// Recorded lines only grow at the end: the page asks for those since the byte offset it was last given, at
// most as many as it shows. It shows the newest ones; Save scenario fetches the whole file.
let recorded = [];
let recordedEnd = 0;
let recordedShown = null;
async function refreshRecording() {
  const part = await api('/api/recording?from=' + recordedEnd + '&last=' + keep.recordingLines);
  if (part.from !== recordedEnd) recorded = []; // more came than the page shows: the server sent the newest
  const lines = part.lines.split('\n');
  lines.pop(); // the text after the last line's end
  for (const line of lines) recorded.push(line);
  if (recorded.length > keep.recordingLines) recorded.splice(0, recorded.length - keep.recordingLines);
  recordedEnd = part.end;
  const earlier = part.count - recorded.length;
  const text = part.header
    + (earlier > 0 ? '# ' + earlier + ' earlier line' + (earlier === 1 ? ' is' : 's are') + ' not shown here: Save scenario keeps every line\n' : '')
    + recorded.map((line) => line + '\n').join('') + part.tail;
  // Set again only when it changed, so that a selection in it stays.
  if (text !== recordedShown) document.getElementById('recording').textContent = recordedShown = text;
}
document.getElementById('save-scenario').addEventListener('click', async () => {
  const folder = document.getElementById('save-folder').value.trim();
  const text = await api('/api/recording' + (folder ? '?folder=' + encodeURIComponent(folder) : ''));
  download('inspector-session.scn', text, 'text/plain');
});
document.getElementById('quit').addEventListener('click', async () => {
  await api('/api/quit', { method: 'POST', body: '' });
  show('the inspector has quit');
});

// ---- Panels and live updates ---------------------------------------------------------------------------
const refreshers = { screen: refreshTree, networks: refreshNetworks, timeline: refreshTimeline, requests: refreshRequests, player: refreshPrefs,
  downloads: refreshDownloads, log: refreshLog, recording: refreshRecording };

function selectPanel(name) {
  state.panel = name;
  show(''); // a message belongs to the panel it was said on
  for (const tab of document.querySelectorAll('#tabs button')) tab.setAttribute('aria-selected', tab.dataset.panel === name);
  for (const panel of document.querySelectorAll('.panel')) panel.hidden = panel.id !== 'panel-' + name;
  if (name === 'log') logFilter();
  refresh(true);
}
for (const tab of document.querySelectorAll('#tabs button')) tab.addEventListener('click', () => selectPanel(tab.dataset.panel));

// Refreshes the panel in view when the game moved on, at most a few times a second; the log is kept current
// always, so its panel opens at once.
const minGap = { screen: 250, networks: 500, timeline: 300, requests: 300, player: 500, downloads: 1000, recording: 500 };
let trailing = null;
async function refresh(force) {
  // A change told while a refresh is under way is looked at once it is done: paused, no later one may come.
  if (state.refreshing) { state.again = force ? 'force' : state.again || 'changed'; return; }
  const status = state.status;
  state.refreshing = true;
  try {
    if (status && status.log !== state.seenLog) { state.seenLog = status.log; await refreshLog(); }
    const changed = !status || status.frame !== state.seenFrame || status.trace !== state.seenTrace;
    const wait = minGap[state.panel] - (performance.now() - state.lastPanel);
    if (state.panel !== 'log' && (force || changed)) {
      if (!force && wait > 0) {
        if (!trailing) trailing = setTimeout(() => { trailing = null; refresh(false); }, wait);
      } else {
        state.lastPanel = performance.now();
        if (status) { state.seenTrace = status.trace; state.seenFrame = status.frame; }
        await refreshers[state.panel]();
      }
    }
  } catch (error) { show(error.message, true); } finally { state.refreshing = false; }
  if (state.again) {
    const forced = state.again === 'force';
    state.again = false;
    refresh(forced);
  }
}

function connect() {
  const connection = document.getElementById('connection');
  const events = new EventSource('/api/events?token=' + encodeURIComponent(token));
  events.onopen = () => { connection.textContent = 'live'; connection.className = 'connection live'; };
  events.onmessage = (message) => { updateStatus(JSON.parse(message.data)); refresh(false); };
  events.onerror = () => { connection.textContent = 'reconnecting…'; connection.className = 'connection lost'; };
}

api('/api/state').then((status) => { updateStatus(status); selectPanel('screen'); connect(); })
  .catch((error) => show('The inspector refused this page: ' + error.message, true));
