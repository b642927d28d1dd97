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
  for (const lane of ['MainMenu', 'Selection', 'AdMob', 'Unity Ads', 'downloads', 'phases', 'run'])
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

  // Ten game-hours of play: the report still opens, and its timeline draws, within a few seconds.
  const long = path.join(outputDir, 'ten-hours.scn');
  const cycle = ['press Canvas/MainMenuPanel/Selection', 'wait 4', 'press Canvas/SelectionPanel/Back', 'wait 6'];
  const lines = [`include ${path.resolve(gameDir, 'inspect.scn')}`, `game ${path.resolve(gameDir)}`, 'load StartUp', 'wait 3',
    'pref set AdsShow int 1'];
  for (let t = 0; t < 36000; t += 10) lines.push(...cycle);
  writeFileSync(long, lines.join('\n') + '\n');
  const longReport = report(long, 'ten-hours');
  const opened = await open(longReport);
  await tab(opened.page, 'Timeline');
  await opened.page.waitForSelector('#timeline canvas');
  const seconds = (Date.now() - opened.started) / 1000;
  const requests = await opened.page.evaluate(() => JSON.parse(document.getElementById('run-data').textContent).timeline.requests.length);
  check(seconds < 5, `a 10-game-hour report (${requests} requests, ${(statSync(longReport).size / 1e6).toFixed(1)} MB) opens with its timeline in ${seconds.toFixed(2)} s`);
  await opened.page.screenshot({ path: path.join(outputDir, 'report-ten-hours.png') });
  await opened.page.close();
} catch (error) {
  check(false, 'the report went as a tester would read it: ' + error.message);
} finally {
  await browser.close();
}
finish(outputDir);
