// What every browser test shares: Debian's Chromium (never a browser of Playwright's own) through
// playwright-core, the skip rule, and the checks' report. Exit 0 passed, 1 failed, 77 skipped (only where
// Chromium cannot be installed on this machine).
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';

export const SKIP = 77;

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir || '.', name);
    try { accessSync(candidate, constants.X_OK); return candidate; } catch { /* not here */ }
  }
  return null;
}

// Chromium, headless, or the end of the test with its reason.
export async function launchChromium(what) {
  const chromiumPath = onPath('chromium');
  if (!chromiumPath) {
    const policy = spawnSync('apt-cache', ['policy', 'chromium'], { encoding: 'utf8' });
    const candidate = /Candidate:\s*(\S+)/.exec(policy.stdout || '');
    if (policy.status !== 0 || !candidate || candidate[1] === '(none)') {
      console.log('SKIP: Chromium cannot be installed on this machine (no Debian package "chromium"); ' + what + ' did not run');
      process.exit(SKIP);
    }
    console.error('FAIL: Chromium is not installed; run scripts/install-deps');
    process.exit(1);
  }
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch {
    console.error('FAIL: playwright-core is missing; run scripts/install-deps (npm ci in tests/browser)');
    process.exit(1);
  }
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // Chromium's sandbox cannot start as root (CI containers); a user's run keeps it.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
}

export const failures = [];
export function check(condition, what) {
  console.log((condition ? 'ok   ' : 'FAIL ') + what);
  if (!condition) failures.push(what);
}

export function finish(outputDir) {
  console.log(failures.length ? failures.length + ' check(s) failed' : 'all checks passed; screenshots in ' + outputDir);
  process.exit(failures.length ? 1 : 0);
}

// `pitstop inspect ARGS...` with its address read from its first line; the rest of its output is read so the
// pipe never fills (or handed to `onLine`).
export async function startInspector(pitstop, args, onLine = () => {}) {
  const child = spawn(pitstop, ['inspect', '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const lines = createInterface({ input: child.stdout });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the inspector printed no address')), 30000);
    lines.once('line', (line) => { clearTimeout(timer); resolve(line); });
  });
  lines.on('line', onLine);
  const url = address.replace(/^inspector: /, '');
  return { child, exited, address, url, origin: new URL(url).origin, token: new URL(url).searchParams.get('token') };
}

// A scenario command sent as another client would (a script, a second tab).
export async function sendCommand(inspector, line) {
  const answer = await fetch(inspector.origin + '/api/command', { method: 'POST',
    headers: { Authorization: 'Bearer ' + inspector.token, 'Content-Type': 'application/json' },
    body: JSON.stringify({ line }) });
  return answer.json();
}
