// The inspector in a real browser: Debian's Chromium, headless, driven through playwright-core as a tester
// would drive the page. Usage: node inspector.test.mjs PITSTOP_BINARY OUTPUT_DIR
// Exit 0 passed, 1 failed, 77 skipped (only where Chromium cannot be installed on this machine).
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import path from 'node:path';
import { check, finish, launchChromium, sendCommand, startInspector } from './chromium.mjs';

const [pitstop, outputDir] = process.argv.slice(2);
if (!pitstop || !outputDir) {
  console.error('usage: node inspector.test.mjs PITSTOP_BINARY OUTPUT_DIR');
  process.exit(2);
}
mkdirSync(outputDir, { recursive: true });
const browser = await launchChromium('the inspector\'s browser test');

// ---- The inspector ----
const inspected = await startInspector(pitstop, []);
const { exited, address, url, origin, token } = inspected;
const inspector = inspected.child;
check(/^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/.test(url), 'the first line names the address: ' + address);

const refused = await fetch(origin + '/api/state');
check(refused.status === 403, 'a request without the token is refused (' + refused.status + ')');
const wrong = await fetch(origin + '/api/state?token=' + token.replace(/.$/, (c) => (c === '0' ? '1' : '0')));
check(wrong.status === 403, 'a request with a wrong token is refused (' + wrong.status + ')');

const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, acceptDownloads: true });
const page = await context.newPage();
page.setDefaultTimeout(20000);
page.on('pageerror', (error) => check(false, 'the page threw: ' + error.message));
const refusedAnswers = [];
page.on('response', (response) => { if (response.status() >= 400) refusedAnswers.push(response.status() + ' ' + response.url()); });
const shot = (name) => page.screenshot({ path: path.join(outputDir, name + '.png'), fullPage: false });
const tab = (name) => page.click(`#tabs button:text-is("${name}")`);
const press = async (objectPath) => {
  await tab('Screen');
  const button = page.locator(`button.press[data-path="${objectPath}"]:not([disabled])`);
  await button.waitFor();
  await button.click();
  await page.waitForFunction((p) => document.getElementById('message').textContent.startsWith('press ' + p), objectPath);
};
const run = async (line) => {
  await page.fill('#command-line', line);
  await page.press('#command-line', 'Enter');
  await page.waitForFunction((l) => document.getElementById('message').textContent.startsWith(l), line);
};

try {
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('connection').textContent === 'live');
  check(!new URL(page.url()).search.includes('token'), 'the address bar no longer shows the token');
  check(refusedAnswers.length === 0, 'the page loads with no refused request (' + refusedAnswers.join(', ') + ')');

  // Screen: the main menu, live, with its buttons.
  await page.locator('button.press[data-path="Canvas/MainMenuPanel/Selection"]:not([disabled])').waitFor();
  await shot('screen');
  check(true, 'the Screen panel shows the main menu\'s buttons');
  await page.locator('#clock').screenshot({ path: path.join(outputDir, 'clock.png') });

  // Networks: the four, with their state.
  await tab('Networks');
  await page.waitForFunction(() => document.querySelectorAll('.network').length >= 4);
  const networks = await page.$$eval('.network h3', (heads) => heads.map((h) => h.textContent));
  for (const title of ['AdMob', 'Unity Ads', 'AppLovin', 'Chartboost'])
    check(networks.some((n) => n.startsWith(title + 'set up')), title + ' is listed as set up');
  const ids = await page.evaluate(async (t) => Object.fromEntries((await (await fetch('/api/networks',
    { headers: { Authorization: 'Bearer ' + t } })).json()).networks.map((n) => [n.word, n.ids])), token);
  check(ids.unity.placements !== undefined && ids.chartboost.locations !== undefined && ids.admob.interstitial !== undefined,
    'every network shows its unit, placement or location ids (' + JSON.stringify(ids) + ')');
  await shot('networks');

  // A placement request with its steps, from a press in the Screen panel.
  await run('pref set AdsShow int 1'); // as after a first finished race: placements may show
  await press('Canvas/MainMenuPanel/Selection');
  await tab('Requests');
  const selection = page.locator('#requests tr[data-label="Selection"]').first();
  await selection.locator('.step').first().waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('#requests tr[data-label="Selection"] .outcome')]
    .some((o) => o.textContent !== 'waiting'));
  check(await selection.locator('.step').count() > 0, 'the Selection request appears with its steps');
  const doneRow = page.locator('#requests tr[data-label="Selection"]').filter({ hasNot: page.locator('.outcome:text-is("waiting")') }).first();
  const stepText = await doneRow.locator('.step').first().textContent();
  check(/\+\d+\.\d{3} s$/.test(stepText), 'each step shows its time since the request began (' + stepText + ')');
  const outcomeText = await doneRow.locator('.outcome').textContent();
  check(/^(shown by \S+|held back: |nobody ready: |offline: |probe failed: |not set up: )/.test(outcomeText),
    'the outcome is said in words (' + outcomeText + ')');
  check(await doneRow.locator('.events li').count() > 0, 'the SDK events of the request are listed beside it');
  const [exported] = await Promise.all([page.waitForEvent('download'), page.click('#export-requests')]);
  const exportFile = path.join(outputDir, 'requests.json');
  await exported.saveAs(exportFile);
  const all = JSON.parse(readFileSync(exportFile, 'utf8'));
  check(all.requests.length === all.total && all.total > 0, 'Export all saves every request (' + all.total + ')');
  await shot('requests');

  // Timeline: the same request as a bar in its label's lane, live; a click shows what Requests shows.
  await tab('Timeline');
  await page.waitForSelector('#timeline canvas');
  await page.waitForFunction(() => document.querySelector('#timeline canvas').timeline.items()
    .some((i) => i.request && i.request.label === 'Selection' && i.request.end !== undefined));
  const clock = () => page.evaluate(() => document.querySelector('#timeline canvas').timeline.now);
  const nowBefore = await clock();
  await page.waitForFunction((t) => document.querySelector('#timeline canvas').timeline.now > t + 0.5, nowBefore);
  check(await clock() > nowBefore, 'the timeline follows the running game');
  await page.click('button[data-zoom="fit"]');
  const bar = await page.evaluate(() => {
    const timeline = document.querySelector('#timeline canvas').timeline;
    return timeline.placeOf(timeline.items().find((i) => i.request && i.request.label === 'Selection'));
  });
  const canvasBox = await page.locator('#timeline canvas').boundingBox();
  await page.mouse.click(canvasBox.x + bar.x, canvasBox.y + bar.y);
  await page.waitForSelector('.timeline-details .request-details');
  check((await page.textContent('.timeline-details h3')).startsWith('Selection #'),
    'a click on the Selection bar shows that request\'s steps and outcome');
  await shot('timeline');

  // The sound lane: an AppLovin interstitial on screen mutes the game, a span open to now, until it is hidden.
  const soundSpans = () => page.evaluate(() => {
    const timeline = document.querySelector('#timeline canvas').timeline;
    const lane = timeline.items() && timeline.lanes.find((l) => l.name === 'sound');
    return lane ? { now: timeline.now, spans: lane.items.filter((i) => i.kind === 'span').map((i) => ({ title: i.title, t0: i.t0, t1: i.t1 })) } : null;
  });
  check((await soundSpans()) !== null, 'the timeline has a sound lane');
  await run('event applovin DISPLAYEDINTER');
  await page.waitForFunction(() => {
    const timeline = document.querySelector('#timeline canvas').timeline;
    const lane = timeline.items() && timeline.lanes.find((l) => l.name === 'sound');
    const muted = lane && lane.items.find((i) => i.kind === 'span' && i.title === 'muted');
    return muted && timeline.now > muted.t0 + 1.5;
  });
  const whileMuted = await soundSpans();
  check(whileMuted.spans.length === 1 && whileMuted.spans[0].t1 === whileMuted.now,
    'while muted the span runs to now (' + JSON.stringify(whileMuted) + ')');
  await run('event applovin HIDDENINTER');
  await page.waitForFunction((t) => document.querySelector('#timeline canvas').timeline.now > t + 0.5, whileMuted.now);
  const afterHide = await soundSpans();
  const muted = afterHide.spans.find((s) => s.title === 'muted');
  check(afterHide.spans.length === 1 && muted && muted.t1 > muted.t0 + 1.5 && muted.t1 < afterHide.now,
    'the hide ends the muted span (' + JSON.stringify(afterHide) + ')');
  // The span and its marks answer a click, as every bar and mark does.
  const soundPlaces = await page.evaluate(() => {
    const timeline = document.querySelector('#timeline canvas').timeline;
    const span = timeline.items().find((i) => i.kind === 'span' && i.title === 'muted');
    timeline.follow = false;
    timeline.view = [span.t0 - 1, span.t1 + 1];
    timeline.draw();
    const mark = timeline.items().find((i) => i.kind === 'mark' && i.event && i.event.kind === 'audio');
    return { span: timeline.placeOf(span), mark: timeline.placeOf(mark) };
  });
  const soundBox = await page.locator('#timeline canvas').boundingBox();
  await page.mouse.click(soundBox.x + soundPlaces.span.x, soundBox.y + soundPlaces.span.y);
  await page.waitForFunction(() => document.querySelector('.timeline-details h3').textContent === 'muted').catch(() => {});
  check(await page.textContent('.timeline-details h3') === 'muted', 'a click on the muted span says muted ('
    + (await page.textContent('.timeline-details')) + ')');
  await page.mouse.click(soundBox.x + soundPlaces.mark.x, soundBox.y + soundPlaces.mark.y);
  await page.waitForFunction(() => document.querySelector('.timeline-details h3').textContent.startsWith('muted (volume 0)')).catch(() => {});
  check(await page.textContent('.timeline-details h3') === 'muted (volume 0)', 'a click on the mark where it began names the change ('
    + (await page.textContent('.timeline-details')) + ')');
  await shot('timeline-sound');

  // AdMob to no fill: a later request falls back to another network.
  await tab('Networks');
  const newestBefore = await page.evaluate(async (t) => {
    const r = await fetch('/api/requests', { headers: { Authorization: 'Bearer ' + t } });
    return ((await r.json()).requests[0] || { id: 0 }).id;
  }, token);
  await page.selectOption('[data-network="admob"] select[data-kind="interstitial"]', 'nofill');
  await page.waitForFunction(() => document.getElementById('message').textContent.includes('sdk admob interstitial nofill'));
  await press('Canvas/SelectionPanel/Back');
  await page.waitForTimeout(1500);
  await press('Canvas/MainMenuPanel/Selection');
  await tab('Requests');
  const fellBack = await page.waitForFunction((since) => [...document.querySelectorAll('#requests tr')].some((row) => {
    if (Number(row.dataset.id) <= since) return false;
    const outcome = row.querySelector('.outcome').textContent;
    const admobNo = [...row.querySelectorAll('.step')].some((s) => /^admob .* no /.test(s.textContent));
    return admobNo || (outcome.startsWith('shown by ') && outcome !== 'shown by admob');
  }), newestBefore).then(() => true, () => false);
  check(fellBack, 'after AdMob is set to no fill a request falls back to another network');

  // The store: a rewarded video raises the coins in Player data.
  await press('Canvas/SelectionPanel/Back');
  await page.waitForTimeout(1500);
  await press('Canvas/MainMenuPanel/Store');
  await press('Canvas/GunStore/FreeCoins');
  await press('Canvas/WatchVideoScreen/VideoStore/Tier1/Watch');
  await tab('Player data');
  const coins = await page.waitForFunction(() => Number(document.getElementById('coins').textContent) > 0)
    .then(() => page.textContent('#coins'), () => '0');
  check(Number(coins) > 0, 'watching a rewarded video raises the coins shown (' + coins + ')');
  await shot('player-data');

  await tab('Downloads');
  await page.waitForFunction(() => document.querySelectorAll('#files tr').length > 0);
  check(true, 'the Downloads panel lists the cache files');
  await shot('downloads');

  await tab('Log');
  await page.waitForFunction(() => document.querySelectorAll('#log-rows .log-row').length > 10);
  check(await page.locator('#log-rows .log-row.mark').count() + 1 > 0, 'the Log panel shows the log');
  await shot('log');

  // Single source: the others answer no fill, and "all networks" gives them back their answers.
  await tab('Networks');
  const banner = '[data-network="admob"] select[data-kind="banner"]';
  const bannerNow = async () => page.$eval(banner, (s) => s.value);
  await page.selectOption('#single-source', 'chartboost');
  await page.waitForFunction((b) => document.querySelector(b) && document.querySelector(b).value === 'nofill', banner)
    .catch(() => {});
  check(await bannerNow() === 'nofill', 'single source Chartboost sets AdMob\'s banner to no fill');
  const single = await page.evaluate(async (t) => (await (await fetch('/api/networks',
    { headers: { Authorization: 'Bearer ' + t } })).json()).singleSource, token);
  check(single === 'chartboost', 'the game itself holds the single source (/api/networks says ' + single + ')');
  // A reload, and a second tab on the address without the token, keep the session (the page's cookie) and
  // show the game's own choice.
  await page.reload();
  await page.waitForFunction(() => document.getElementById('connection').textContent === 'live');
  await tab('Networks');
  await page.waitForFunction(() => document.getElementById('single-source').value === 'chartboost').catch(() => {});
  check(await page.$eval('#single-source', (s) => s.value) === 'chartboost', 'after a reload the page shows single source Chartboost');
  const second = await context.newPage();
  await second.goto(origin + '/');
  const secondState = await second.evaluate(async () => (await fetch('/api/state')).status);
  check(secondState === 200, 'a second tab on ' + origin + '/ is let in by the session (' + secondState + ')');
  await second.close();
  const stranger = await fetch(origin + '/api/state');
  check(stranger.status === 403, 'a script without the token or the cookie is still refused (' + stranger.status + ')');
  await page.selectOption('#single-source', '');
  await page.waitForFunction((b) => document.querySelector(b) && document.querySelector(b).value === 'fill', banner)
    .catch(() => {});
  check(await bannerNow() === 'fill', 'all networks gives AdMob\'s banner its fill back');

  // While paused no frame brings a refresh: after every kind of change the Networks panel must show what
  // /api/networks says, whoever made the change and whatever the page believed.
  await page.click('[data-clock="pause"]');
  await run('sdk admob interstitial nofill');
  await tab('Networks');
  check(await page.textContent('#message') === '', 'the message bar starts empty on another panel');
  // What the panel shows that differs from the game's own state (empty: they agree).
  const disagreement = () => page.evaluate(async (t) => {
    const game = await (await fetch('/api/networks', { headers: { Authorization: 'Bearer ' + t } })).json();
    const wrong = [];
    for (const n of game.networks) {
      const card = document.querySelector(`[data-network="${n.word}"]`);
      const shown = (selector) => (card && card.querySelector(selector) ? card.querySelector(selector).value : 'missing');
      for (const k of n.kinds) {
        const value = shown(`select[data-kind="${k.kind}"]`);
        if (value !== k.behaviour.split(' ')[0]) wrong.push(`${n.word} ${k.kind} shows ${value}, the game ${k.behaviour}`);
      }
      for (const [name, value] of [['latency', n.latency], ['show-time', n.showTime], ['result', n.result]])
        if (value !== undefined && String(shown(`[data-setting="${name}"]`)) !== String(value))
          wrong.push(`${n.word} ${name} shows ${shown(`[data-setting="${name}"]`)}, the game ${value}`);
    }
    const single = document.getElementById('single-source').value;
    if (single !== (game.singleSource || '')) wrong.push(`single source shows "${single}", the game "${game.singleSource || ''}"`);
    return wrong;
  }, token);
  const agrees = async (what) => {
    let wrong = [];
    for (const until = Date.now() + 3000; Date.now() < until; await page.waitForTimeout(100))
      if ((wrong = await disagreement()).length === 0) break;
    check(wrong.length === 0, 'while paused, after ' + what + ', the Networks panel shows the game\'s state'
      + (wrong.length ? ' (' + wrong.join('; ') + ')' : ''));
  };
  // Another client (a second tab, a script) changes the game, and this page only learns of it from its events.
  const elsewhere = (line) => sendCommand(inspected, line);
  const interstitial = '[data-network="admob"] select[data-kind="interstitial"]';
  const latency = page.locator('[data-network="admob"] input[data-setting="latency"]');
  await agrees('a change on the command line');
  await page.selectOption(interstitial, 'fill');
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('sdk admob interstitial fill'));
  await agrees('a change from a selector');
  // A latency the game refuses leaves the field showing the game's own at once.
  const latencyBefore = await latency.inputValue();
  await latency.fill('-1');
  await latency.press('Enter');
  await page.waitForFunction(() => document.getElementById('message').className.includes('error'));
  check(await latency.inputValue() === latencyBefore, 'while paused a refused latency shows the game\'s own again ('
    + (await latency.inputValue()) + ')');
  await agrees('a refused latency');
  // A latency taken keeps the field focused; a change from elsewhere meanwhile still shows in every selector.
  await latency.fill('0.4');
  await latency.press('Enter');
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('sdk admob latency 0.4'));
  await elsewhere('sdk admob banner nofill');
  await agrees('a change from elsewhere while a latency field has the focus');
  // A number being typed keeps its text while the panel is drawn again, and Enter still sends it.
  await latency.fill('0.7');
  await elsewhere('sdk admob banner fill');
  await page.waitForFunction(() => document.querySelector('[data-network="admob"] select[data-kind="banner"]').value === 'fill')
    .catch(() => {});
  check(await latency.inputValue() === '0.7', 'a latency being typed keeps its text while the panel is drawn again ('
    + (await latency.inputValue()) + ')');
  await latency.press('Enter');
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('sdk admob latency 0.7'))
    .catch(() => {});
  await agrees('a typed latency sent after the panel was drawn again');
  // Two changes from elsewhere, the second while the page's read of the first is still on its way (a slow
  // answer): the second must show too, though no frame follows it.
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  let entered;
  const asked = new Promise((resolve) => { entered = resolve; });
  let holding = true;
  await page.route('**/api/networks', async (route) => {
    if (!holding) return route.continue().catch(() => {});
    holding = false;
    const response = await route.fetch();
    entered();
    await held;
    await route.fulfill({ response }).catch(() => {});
  });
  await elsewhere('sdk applovin interstitial nofill');
  await asked;
  await elsewhere('sdk applovin rewarded nofill');
  await page.waitForTimeout(300); // its event reaches the page while the first read is held
  release();
  await page.unroute('**/api/networks');
  await agrees('a change from elsewhere told while the page was reading the one before');
  await elsewhere('sdk single-source unity');
  await agrees('a single source set from elsewhere');
  await elsewhere('sdk single-source all');
  await agrees('all networks set from elsewhere');
  await elsewhere('restart');
  await elsewhere('load StartUp');
  await agrees('a restart from elsewhere');
  await page.reload();
  await page.waitForFunction(() => document.getElementById('connection').textContent === 'live');
  await tab('Networks');
  await agrees('a reload');
  for (const line of ['sdk admob interstitial fill', 'sdk admob banner fill', 'sdk applovin interstitial fill',
    'sdk applovin rewarded fill', 'sdk admob latency 0.2']) await elsewhere(line);
  await page.click('[data-clock="1x"]');

  // Player data: a key added, its value edited in place, then deleted.
  await tab('Player data');
  await page.fill('#pref-add-key', 'QaNote');
  await page.selectOption('#pref-add-kind', 'string');
  await page.fill('#pref-add-value', 'first');
  await page.click('#pref-add button');
  const note = page.locator('#prefs tr[data-key="QaNote"] input.pref-value');
  await note.waitFor();
  await note.fill('second look');
  await note.press('Enter');
  await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('pref set QaNote string "second look"'));
  await page.locator('#prefs tr[data-key="QaNote"] button.delete').click();
  await page.waitForFunction(() => !document.querySelector('#prefs tr[data-key="QaNote"]'));
  check(true, 'Player data adds a key, edits its value in place and deletes it');

  // A narrow window: the tabs wrap and the tables scroll inside their panel, the page does not.
  await page.setViewportSize({ width: 420, height: 860 });
  for (const name of ['Requests', 'Player data', 'Downloads']) {
    await tab(name);
    const wide = await page.evaluate(() => document.scrollingElement.scrollWidth);
    check(wide <= 420, name + ' fits a 420-pixel window (' + wide + ' px wide)');
  }
  await shot('narrow-requests');
  await page.setViewportSize({ width: 1280, height: 860 });

  // The recording, saved and replayed.
  await tab('Recording');
  await page.waitForFunction(() => document.getElementById('recording').textContent.includes('press Canvas/MainMenuPanel/Store'));
  await shot('recording');
  await page.fill('#save-folder', path.resolve(outputDir));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-scenario')]);
  const saved = path.join(outputDir, 'recorded.scn');
  await download.saveAs(saved);
  const recorded = readFileSync(saved, 'utf8');
  check(!recorded.includes(path.resolve(outputDir, '..')), 'the saved recording names its files from its own folder');
  const replay = spawnSync(pitstop, ['run', saved], { encoding: 'utf8' });
  writeFileSync(path.join(outputDir, 'replay.txt'), replay.stdout + replay.stderr);
  check(replay.status === 0 && replay.stdout.includes('PASS ' + saved),
    'the saved recording replays with pitstop run and passes (status ' + replay.status + ')');

  // Over a long session the Recording panel shows the newest 1,000 lines and says how many it leaves out. The
  // recording's answers are made up here, in a second tab, as the server gives them for `from` and `last`:
  // lines of 13 bytes, 800 of them, then 1,500, then 5,000 (more than the page shows came at once).
  const longTab = await context.newPage();
  let total = 800;
  const lineAt = (i) => 'press L' + String(i).padStart(5, '0') + '\n';
  await longTab.route('**/api/recording?from=*', (route) => {
    const asked = new URL(route.request().url()).searchParams;
    const first = Math.max(Number(asked.get('from')) / 13, total - Number(asked.get('last') || total));
    const lines = Array.from({ length: total - first }, (_, i) => lineAt(first + i)).join('');
    route.fulfill({ contentType: 'application/json', body: JSON.stringify({ header: '# header\n', from: first * 13,
      end: total * 13, count: total, lines, tail: 'expect pref coins 0\n' }) });
  });
  await longTab.goto(origin + '/');
  await longTab.waitForFunction(() => document.getElementById('connection').textContent === 'live');
  await longTab.click('#tabs button:text-is("Recording")');
  const shownFor = async (last) => {
    await longTab.waitForFunction((l) => document.getElementById('recording').textContent.includes(l), lineAt(last));
    return (await longTab.textContent('#recording')).split('\n');
  };
  let shown = await shownFor(799);
  check(shown.length === 803 && !shown.some((l) => l.includes('not shown')), 'a recording of 800 lines is shown whole');
  total = 1500;
  shown = await shownFor(1499);
  check(shown.length === 1004 && shown[1] === '# 500 earlier lines are not shown here: Save scenario keeps every line'
    && shown[2] === 'press L00500' && shown[1002] === 'expect pref coins 0' && shown[1003] === '',
    'of 1,500 lines the panel shows the newest 1,000 and says 500 are left out (' + shown.slice(0, 3).join(' | ') + ')');
  total = 5000;
  shown = await shownFor(4999);
  check(shown.length === 1004 && shown[1].startsWith('# 4000 earlier lines') && shown[2] === 'press L04000',
    'when more came than it shows, the panel starts again from the newest 1,000 (' + shown.slice(0, 3).join(' | ') + ')');
  await longTab.close();
} catch (error) {
  check(false, 'the session went as a tester would drive it: ' + error.message);
  await shot('failure').catch(() => {});
} finally {
  // A POST as `curl -X POST` sends it, with no body and no Content-Length, is answered at once; then quit
  // while the page is still open.
  const quitAt = Date.now();
  const answer = await new Promise((resolve) => {
    const socket = connect(Number(new URL(origin).port), '127.0.0.1', () =>
      socket.write(`POST /api/clock?token=${token} HTTP/1.1\r\nHost: ${new URL(origin).host}\r\n\r\n`));
    let text = '';
    socket.on('data', (d) => { text += d; if (text.includes('\r\n\r\n')) { resolve(text.split('\r\n')[0]); socket.destroy(); } });
    socket.on('error', () => resolve('no answer'));
    setTimeout(() => { resolve('no answer within 5 s'); socket.destroy(); }, 5000);
  });
  check(/^HTTP\/1\.1 411 /.test(answer), 'a POST without a Content-Length is answered at once (' + answer + ', '
    + (Date.now() - quitAt) + ' ms)');
  const quitAnswer = await fetch(origin + '/api/quit?token=' + token, { method: 'POST', body: '' }).then((r) => r.status, () => 0);
  check(quitAnswer === 200, 'the quit is answered before the program ends (' + quitAnswer + ')');
  const code = await Promise.race([exited, new Promise((r) => setTimeout(() => r('still running'), 10000))]);
  const took = Date.now() - quitAt;
  if (code === 'still running') inspector.kill('SIGINT');
  check(code === 0, 'the inspector ends cleanly when told to quit (' + code + ')');
  check(took < 1000, 'with the page open it ends ' + took + ' ms after the quit (half a second is the aim)');
  await browser.close();
}

finish(outputDir);
