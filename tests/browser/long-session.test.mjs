// A long session in the inspector's page: what the page holds stays bounded (the newest requests, timeline
// items and log lines, with the count of those that left said plainly) while its filters and zoom keep
// working over what it holds; and a log of 100,000 lines reaches the Log panel whole and in order.
// Usage: node long-session.test.mjs PITSTOP_BINARY OUTPUT_DIR
// Exit 0 passed, 1 failed, 77 skipped (only where Chromium cannot be installed on this machine).
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { check, finish, launchChromium, sendCommand, startInspector } from './chromium.mjs';

const [pitstop, outputDir] = process.argv.slice(2);
if (!pitstop || !outputDir) {
  console.error('usage: node long-session.test.mjs PITSTOP_BINARY OUTPUT_DIR');
  process.exit(2);
}
mkdirSync(outputDir, { recursive: true });
const browser = await launchChromium('the inspector\'s long-session browser test');

async function openPage(inspector) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  page.setDefaultTimeout(30000);
  page.on('pageerror', (error) => check(false, 'the page threw: ' + error.message));
  await page.goto(inspector.url);
  await page.waitForFunction(() => document.getElementById('connection').textContent === 'live');
  return page;
}
const tab = (page, name) => page.click(`#tabs button:text-is("${name}")`);
const quit = async (inspector) => {
  await fetch(inspector.origin + '/api/quit?token=' + inspector.token, { method: 'POST', body: '' }).catch(() => {});
  const code = await Promise.race([inspector.exited, new Promise((r) => setTimeout(() => r('still running'), 10000))]);
  if (code === 'still running') inspector.child.kill('SIGINT');
};

// Visits of the selection screen and back: two placement requests and their SDK events each.
async function visits(inspector, count) {
  for (let i = 0; i < count; ++i) {
    await sendCommand(inspector, 'press Canvas/MainMenuPanel/Selection');
    await sendCommand(inspector, 'press Canvas/SelectionPanel/Back');
    await sendCommand(inspector, 'frames 3');
  }
}
// The page is given time to read what was sent before more comes.
const settle = (page) => page.waitForTimeout(800);

// ---- What the page holds over a long session ----
{
  const inspector = await startInspector(pitstop, []);
  const page = await openPage(inspector);
  try {
    await page.locator('button.press[data-path="Canvas/MainMenuPanel/Selection"]:not([disabled])').waitFor();
    await sendCommand(inspector, 'pref set AdsShow int 1');
    await page.click('[data-clock="pause"]');
    await tab(page, 'Requests');
    for (let round = 0; round < 8; ++round) {
      await visits(inspector, 90);
      await settle(page);
    }
    const total = (await (await fetch(inspector.origin + '/api/requests?from=1000000&token=' + inspector.token)).json()).total;
    await page.waitForFunction((t) => /^\d+ of \d+/.test(document.getElementById('request-count').textContent)
      && document.querySelector('#requests tr') && Number(document.querySelector('#requests tr').dataset.id) === t, total)
      .catch(() => {});
    const count = await page.textContent('#request-count');
    const held = Number(/^\d+ of (\d+)/.exec(count)[1]);
    check(total > 1300 && held <= 1000, 'the Requests panel holds at most the newest 1000 of ' + total + ' requests (' + count + ')');
    check(count.includes((total - held) + ' older requests left this page: see the report or the trace file'),
      'the Requests panel says how many older requests left it and where they are (' + count + ')');
    check(await page.locator('#requests tr').count() <= 500, 'the Requests table draws at most 500 rows');
    check(Number(await page.getAttribute('#requests tr >> nth=0', 'data-id')) === total, 'the newest request is the first row');
    await page.fill('#request-label', 'Selection');
    const filtered = await page.textContent('#request-count');
    const labels = await page.$$eval('#requests tr', (rows) => [...new Set(rows.map((r) => r.dataset.label))]);
    check(/^\d+ of \d+/.test(filtered) && Number(filtered.split(' ')[0]) > 0 && Number(filtered.split(' ')[0]) < held
      && labels.length === 1 && labels[0] === 'Selection', 'the label filter works over what is held (' + filtered + ')');
    await page.fill('#request-label', '');

    await tab(page, 'Timeline');
    await page.waitForSelector('#timeline canvas');
    // Muted before the rounds: the event that muted leaves the page with the older ones, the span stays.
    await sendCommand(inspector, 'event applovin DISPLAYEDINTER');
    for (let round = 0; round < 16; ++round) {
      await visits(inspector, 90);
      await settle(page);
    }
    const timeline = () => page.evaluate(() => {
      const t = document.querySelector('#timeline canvas').timeline;
      return { requests: t.requests.size, events: t.events.length, byRequest: t.byRequest.size, items: t.items().length,
        now: t.now, view: t.view, older: document.querySelector('.timeline-older') ? document.querySelector('.timeline-older').textContent : '' };
    });
    const held2 = await timeline();
    check(held2.requests <= 1000 && held2.byRequest <= 1000, 'the Timeline holds at most the newest 1000 requests ('
      + held2.requests + ', ' + held2.byRequest + ' with events)');
    check(held2.events <= 10000, 'the Timeline holds at most about the newest 10,000 events (' + held2.events + ')');
    check(/Older items left this page \(\d+ requests, \d+ events\): see the report or the trace file/.test(held2.older),
      'the Timeline says how many items left it (' + held2.older + ')');
    const stillMuted = await sendCommand(inspector, 'expect volume 0');
    const sound = await page.evaluate(() => {
      const t = document.querySelector('#timeline canvas').timeline;
      const lane = t.items() && t.lanes.find((l) => l.name === 'sound');
      // The visits pause the audio (Chartboost on screen) but never touch the volume.
      return { heldVolume: t.events.filter((e) => e.kind === 'audio' && e.name === 'volume').length, now: t.now,
        muted: lane.items.filter((i) => i.kind === 'span' && i.title === 'muted').map((i) => ({ t0: i.t0, t1: i.t1 })) };
    });
    check(stillMuted.ok === true && sound.heldVolume === 0 && sound.muted.length === 1 && sound.muted[0].t1 === sound.now,
      'the muted span runs on after the event that began it left the page (' + JSON.stringify({ met: stillMuted.ok, sound }) + ')');
    await page.click('button[data-zoom="fit"]');
    const fitted = await timeline();
    check(fitted.view[0] > 0 && fitted.view[1] >= fitted.now, 'Fit shows what is held, from its first item to now ('
      + fitted.view.map((t) => t.toFixed(1)).join(' – ') + ' s)');
    await page.click('button[data-zoom="in"]');
    const zoomed = await timeline();
    check(Math.abs((zoomed.view[1] - zoomed.view[0]) * 2 - (fitted.view[1] - fitted.view[0])) < 1e-6,
      'Zoom in halves the span over what is held');
    const bar = await page.evaluate(() => {
      const t = document.querySelector('#timeline canvas').timeline;
      t.fit();
      const item = t.items().filter((i) => i.request && i.request.end !== undefined).pop();
      return t.placeOf(item);
    });
    const box = await page.locator('#timeline canvas').boundingBox();
    await page.mouse.click(box.x + bar.x, box.y + bar.y);
    await page.waitForSelector('.timeline-details .request-details');
    check(true, 'a held request\'s bar still opens its details');
    await page.screenshot({ path: path.join(outputDir, 'long-session-timeline.png') });
  } catch (error) {
    check(false, 'the long session went as planned: ' + error.message);
    await page.screenshot({ path: path.join(outputDir, 'long-session-failure.png') }).catch(() => {});
  } finally {
    await quit(inspector);
  }
}

// ---- A log of 100,000 lines reaches the Log panel whole and in order ----
{
  const count = 100000;
  const scenario = path.join(outputDir, 'long-log.scn');
  const game = path.resolve(path.dirname(pitstop), '..', 'game');
  writeFileSync(scenario, ['include ' + JSON.stringify(path.join(game, 'inspect.scn')), 'load StartUp', 'wait 3',
    ...Array.from({ length: count }, (_, i) => 'event chartboost didFailToLoadInterstitial L' + i + ' NoAdFound')].join('\n') + '\n');
  const inspector = await startInspector(pitstop, ['--scenario', scenario, '--log-lines', '200000']);
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  page.setDefaultTimeout(30000);
  page.on('pageerror', (error) => check(false, 'the page threw: ' + error.message));
  const pages = [];
  let startedAt = 0;
  let receivedAt = 0;
  page.on('response', async (response) => {
    if (!new URL(response.url()).pathname.startsWith('/api/log')) return;
    const body = await response.json().catch(() => null);
    if (!body) return;
    pages.push(body);
    if (body.from + body.lines.length === body.total) receivedAt = Date.now();
  });
  try {
    const total = (await (await fetch(inspector.origin + '/api/state?token=' + inspector.token)).json()).log;
    startedAt = Date.now();
    await page.goto(inspector.url);
    await tab(page, 'Log');
    // The panel may have drawn no row yet when it is first asked (a slow build).
    await page.waitForFunction(() => [...document.querySelectorAll('#log-rows .log-row')].pop()?.textContent
      .endsWith('at location L99999'), null, { timeout: 120000 });
    for (const until = Date.now() + 10000; !receivedAt && Date.now() < until;) await page.waitForTimeout(50);
    console.log('the Log panel received ' + total + ' lines in ' + (receivedAt - startedAt) + ' ms (page load included)');
    pages.sort((a, b) => a.from - b.from);
    let next = 0;
    let gap = null;
    for (const p of pages) {
      if (p.from !== next && gap === null) gap = 'a page from line ' + p.from + ' where ' + next + ' was due';
      next = p.from + p.lines.length;
    }
    check(gap === null && next === total, 'every line of ' + total + ' was received, each page following the last ('
      + (gap || next + ' lines') + ')');
    const locations = pages.flatMap((p) => p.lines).map((l) => /at location L(\d+)$/.exec(l.text)).filter(Boolean).map((m) => Number(m[1]));
    check(locations.length === count && locations.every((n, i) => n === i), 'the 100,000 event lines arrived in the order written ('
      + locations.length + ')');
    const shown = await page.textContent('#log-count');
    const [held, older] = (/^\d+ of (\d+) lines · (\d+) older lines left this page/.exec(shown) || []).slice(1).map(Number);
    check(held <= 20000 && held + older === total, 'the Log panel holds at most the newest 20,000 lines and says how many '
      + 'older ones left it (' + shown + ')');
  } catch (error) {
    check(false, 'the long log went as planned: ' + error.message);
    await page.screenshot({ path: path.join(outputDir, 'long-log-failure.png') }).catch(() => {});
  } finally {
    await quit(inspector);
    await browser.close();
  }
}

finish(outputDir);
