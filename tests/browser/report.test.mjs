// The run report in a real browser: Debian's Chromium opens the HTML file that `pitstop report` wrote, from
// the file and with every other request refused, as a tester without the internet would.
// Usage: node report.test.mjs PITSTOP_BINARY GAME_DIR OUTPUT_DIR. Exit 0 passed, 1 failed, 77 skipped.
import { spawnSync } from 'node:child_process';
import { mkdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { check, finish, launchChromium } from './chromium.mjs';

const [pitstop, gameDir, outputDir] = process.argv.slice(2);
if (!pitstop || !gameDir || !outputDir) {
  console.error('usage: node report.test.mjs PITSTOP_BINARY GAME_DIR OUTPUT_DIR');
  process.exit(2);
}
mkdirSync(outputDir, { recursive: true });
const browser = await launchChromium('the run report\'s browser test');

function report(scenario, name) {
  const file = path.join(outputDir, name + '.html');
  const made = spawnSync(pitstop, ['report', '--out', file, scenario], { encoding: 'utf8', maxBuffer: 1 << 28 });
  check(made.status === 0 && made.stdout.includes('report: ' + file),
    'pitstop report writes ' + name + '.html (status ' + made.status + ') ' + (made.stderr || '').trim());
  return file;
}

// Opens a report with nothing but the file itself allowed; every request is noted.
async function open(file) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  page.setDefaultTimeout(20000);
  const asked = [];
  await page.route('**/*', (route) => {
    const url = route.request().url();
    if (url === pathToFileURL(file).href) return route.continue();
    asked.push(url);
    return route.abort();
  });
  page.on('pageerror', (error) => check(false, 'the report threw: ' + error.message));
  const started = Date.now();
  await page.goto(pathToFileURL(file).href);
  await page.waitForFunction(() => document.getElementById('summary').textContent.length > 0);
  return { page, asked, started };
}

const tab = (page, name) => page.click(`#tabs button:text-is("${name}")`);

try {
  // The demo's session: every placement, restarts, downloads.
  const demo = report(path.join(gameDir, 'demo.scn'), 'demo-report');
  const { page, asked } = await open(demo);
  check((await page.textContent('#summary')).includes('ads per network and format'), 'the report shows the summary');
  await page.screenshot({ path: path.join(outputDir, 'report-summary.png') });

  await tab(page, 'Timeline');
  await page.waitForSelector('#timeline canvas');
  const lanes = await page.evaluate(() => document.querySelector('#timeline canvas').timeline.lanes.map((l) => l.name));
  for (const lane of ['MainMenu', 'Selection', 'AdMob', 'Unity Ads', 'downloads', 'phases', 'run', 'sound'])
    check(lanes.includes(lane), 'the timeline has the lane ' + lane);
  await page.screenshot({ path: path.join(outputDir, 'report-timeline.png') });

  // A click on a request's bar opens its details: its steps with their timing and its outcome in words.
  const bar = await page.evaluate(() => {
    const timeline = document.querySelector('#timeline canvas').timeline;
    return timeline.placeOf(timeline.items().find((i) => i.request && i.request.shownBy));
  });
  const canvas = await page.$('#timeline canvas');
  const box = await canvas.boundingBox();
  await page.mouse.click(box.x + bar.x, box.y + bar.y);
  await page.waitForSelector('.timeline-details .request-details');
  const details = await page.textContent('.timeline-details');
  check(/shown by /.test(details) && details.includes('since start'), 'a click on a request shows its steps and outcome');
  await page.screenshot({ path: path.join(outputDir, 'report-timeline-details.png') });

  // Zoom in around the pointer: the visible range shrinks.
  const before = await page.textContent('.timeline-range');
  await page.mouse.move(box.x + box.width / 2, box.y + 60);
  await page.mouse.wheel(0, -600);
  await page.waitForFunction((b) => document.querySelector('.timeline-range').textContent !== b, before);
  check(true, 'the wheel zooms the timeline (' + before.trim() + ' to ' + (await page.textContent('.timeline-range')).trim() + ')');
  await page.click('button[data-zoom="fit"]');

  await tab(page, 'Requests');
  await page.selectOption('#request-outcome', 'held');
  const held = await page.$$eval('#requests .outcome', (cells) => cells.map((c) => c.textContent));
  check(held.length > 0 && held.every((t) => t.startsWith('held back: ')), 'the outcome filter keeps the held-back requests, in words');
  await page.selectOption('#request-outcome', '');
  await page.fill('#request-label', 'GameEnd');
  const labels = await page.$$eval('#requests tr', (rows) => rows.map((r) => r.dataset.label));
  check(labels.length > 0 && labels.every((l) => l === 'GameEnd'), 'the label filter keeps one label');
  await page.click('#requests tr');
  await page.waitForSelector('#request-details .request-details');
  await page.screenshot({ path: path.join(outputDir, 'report-requests.png') });

  await tab(page, 'Log');
  await page.waitForFunction(() => document.querySelectorAll('#log-rows .log-row').length > 10);
  await page.fill('#log-text', 'download');
  const rows = await page.$$eval('#log-rows .log-row', (r) => r.map((x) => x.textContent));
  check(rows.length > 0 && rows.every((r) => r.toLowerCase().includes('download')), 'the log filter keeps matching lines');
  await page.screenshot({ path: path.join(outputDir, 'report-log.png') });
  check(asked.length === 0, 'the report asked for nothing beyond its own file (' + asked.join(' ') + ')');
  await page.close();

  // Ten game-hours of play, far past the windows the run keeps in memory: the report holds the whole session
  // (its first request, every request counted) and still opens, its timeline drawn, within a few seconds.
  const long = path.join(outputDir, 'ten-hours.scn');
  const cycle = ['press Canvas/MainMenuPanel/Selection', 'wait 4', 'press Canvas/SelectionPanel/Back', 'wait 6'];
  const lines = [`include ${path.resolve(gameDir, 'inspect.scn')}`, `game ${path.resolve(gameDir)}`, 'load StartUp', 'wait 3',
    'pref set AdsShow int 1'];
  for (let t = 0; t < 36000; t += 10) lines.push(...cycle);
  writeFileSync(long, lines.join('\n') + '\n');
  const longReport = report(long, 'ten-hours');
  const opened = await open(longReport);
  const lp = opened.page;
  await tab(lp, 'Timeline');
  await lp.waitForSelector('#timeline canvas');
  const seconds = (Date.now() - opened.started) / 1000;
  const counts = await lp.evaluate(() => JSON.parse(document.getElementById('run-data').textContent).end.counts);
  check(seconds < 5, `a 10-game-hour report (${counts.requests} requests, ${counts.events} events, ${counts.log} log lines, `
    + `${(statSync(longReport).size / 1e6).toFixed(1)} MB) opens with its timeline in ${seconds.toFixed(2)} s`);
  check(counts.requests > 7000 && counts.log > 30000, 'the report holds the whole session, past the windows in memory');
  const glance = await lp.textContent('#glance');
  check(glance.startsWith(counts.requests + ' ad requests') && !glance.includes('not in this report'),
    'the glance counts every request of the session: ' + glance);
  const drawn = await lp.evaluate(() => {
    const timeline = document.querySelector('#timeline canvas').timeline;
    return timeline.items().filter((i) => i.request).length;
  });
  check(drawn === counts.requests, `the timeline has a bar for every request (${drawn})`);
  await lp.screenshot({ path: path.join(outputDir, 'report-ten-hours.png') });
  // The first minute, zoomed into: the session's first requests are there, and a click shows one.
  await lp.evaluate(() => {
    const timeline = document.querySelector('#timeline canvas').timeline;
    timeline.view = [0, 60];
    timeline.draw();
  });
  check(await lp.evaluate(() => document.querySelector('#timeline canvas').timeline.selectRequest(1)),
    'the timeline holds request #1');
  await lp.waitForSelector('.timeline-details .request-details[data-request="1"]');
  await lp.screenshot({ path: path.join(outputDir, 'report-ten-hours-first-minute.png') });

  // The requests a page at a time: the newest first, the oldest page ends with request #1.
  await tab(lp, 'Requests');
  const firstPage = await lp.$$eval('#requests tr', (rows) => rows.map((r) => Number(r.dataset.id)));
  check(firstPage.length === 100 && firstPage[0] === counts.requests, 'the first page holds the newest 100 requests');
  await lp.click('#request-older');
  const secondPage = await lp.$$eval('#requests tr', (rows) => rows.map((r) => Number(r.dataset.id)));
  check(secondPage[0] === counts.requests - 100, 'the next page goes on where the first ended');
  await lp.click('#request-oldest');
  const lastPage = await lp.$$eval('#requests tr', (rows) => rows.map((r) => Number(r.dataset.id)));
  check(lastPage[lastPage.length - 1] === 1, 'the oldest page ends with request #1');
  check((await lp.textContent('#request-page')) === `page ${Math.ceil(counts.requests / 100)} of ${Math.ceil(counts.requests / 100)}`,
    'the page readout names the last page');
  await lp.click('#requests tr:last-child');
  await lp.waitForSelector('#request-details .request-details[data-request="1"]');
  await lp.fill('#request-label', 'Selection');
  const selection = await lp.$$eval('#requests tr', (rows) => rows.map((r) => r.dataset.label));
  check(selection.length === 100 && selection.every((l) => l === 'Selection'), 'a filter starts again at the newest page');
  await lp.screenshot({ path: path.join(outputDir, 'report-ten-hours-requests.png') });

  // The log from its first line to its last, only the lines in view in the page.
  await tab(lp, 'Log');
  await lp.waitForFunction(() => document.querySelectorAll('#log-rows .log-row').length > 10);
  check((await lp.textContent('#log-count')) === `${counts.log} of ${counts.log} lines`, 'the log holds every line');
  const top = await lp.textContent('#log-rows .log-row');
  check(/^2 0\.033 info /.test(top), 'the log starts with the session\'s first line: ' + top);
  const inPage = await lp.$$eval('#log-rows .log-row', (r) => r.length);
  check(inPage < 200, `only the lines in view are in the page (${inPage})`);
  await lp.evaluate(() => { const view = document.getElementById('log-view'); view.scrollTop = view.scrollHeight; });
  await lp.waitForFunction(() => /info|error/.test(document.querySelector('#log-rows .log-row:last-child').textContent)
    && Number(document.querySelector('#log-rows .log-row:last-child').textContent.split(' ')[1]) > 35000);
  await lp.screenshot({ path: path.join(outputDir, 'report-ten-hours-log.png') });
  check(opened.asked.length === 0, 'the long report asked for nothing beyond its own file');
  await lp.close();
} catch (error) {
  check(false, 'the report went as a tester would read it: ' + error.message);
} finally {
  await browser.close();
}
finish(outputDir);
