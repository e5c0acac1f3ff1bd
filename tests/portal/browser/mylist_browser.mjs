// The mylist page in a real browser at phone width: sign in, add, delete (after its question), change the
// PIN and sign out on a real mirelo-portal with its SQLite file, checking after each step what the page says
// and what the portal stored. Usage: node mylist_browser.mjs OUTPUT_FOLDER (screenshots land there;
// MIRELO_BIN_DIR names the folder of mirelo-portal, MIRELO_CHROMIUM another browser than /usr/bin/chromium).
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// Installed by npm ci at configure time; without it the test says so rather than failing on an import.
const puppeteer = await import('puppeteer-core').then((module) => module.default).catch(() => {
  console.error('mylist page: puppeteer-core is not installed here (npm ci failed at configure time?)');
  process.exit(1);
});

const outputDir = process.argv[2] ?? path.resolve('mylist_browser');
const portalBin = path.join(process.env.MIRELO_BIN_DIR ?? 'bin', 'mirelo-portal');
const chromium = process.env.MIRELO_CHROMIUM ?? '/usr/bin/chromium';
const phone = { width: 360, height: 740 };
const timeout = 20000;

mkdirSync(outputDir, { recursive: true });
const work = mkdtempSync(path.join(tmpdir(), 'mylist-browser-'));
const db = path.join(work, 'portal.db');

let step = 'start';
let portal;
let browser;
let page;

function check(condition, what) {
  if (!condition) throw new Error(what);
}

function portalCommand(args, input = '') {
  return execFileSync(portalBin, args, { input, encoding: 'utf8', timeout });
}

// Read-only rows from the portal's own file, as the portal stored them.
function query(sql) {
  const out = execFileSync('sqlite3', ['-readonly', '-json', db, sql], { encoding: 'utf8', timeout });
  return out.trim() ? JSON.parse(out) : [];
}

function startPortal() {
  return new Promise((resolve, reject) => {
    const child = spawn(portalBin, ['serve', '--listen', '127.0.0.1:0', '--db', db],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
    const timer = setTimeout(() => reject(new Error('the portal named no port in time')), timeout);
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = output.match(/listening on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (match) {
        clearTimeout(timer);
        resolve({ child, base: match[1] });
      }
    });
    child.on('exit', (code) => reject(new Error(`the portal ended early (exit ${code})`)));
  });
}

async function shot(name) {
  await page.screenshot({ path: path.join(outputDir, `${name}.png`), fullPage: true });
}

// Submits the form holding `selector` and waits for the answer page.
async function submit(selector) {
  await Promise.all([page.waitForNavigation({ timeout }), page.click(selector)]);
}

async function message() {
  return page.evaluate(() => {
    const shown = document.querySelector('.note, .error');
    return shown ? { kind: shown.className, text: shown.textContent.trim() } : null;
  });
}

async function expectMessage(kind, text) {
  const shown = await message();
  check(shown && shown.kind === kind && shown.text.includes(text),
        `expected the ${kind} "${text}", the page shows ${JSON.stringify(shown)}`);
}

// Nothing wider than the phone: no sideways scrolling, every button inside the screen.
async function expectPhoneFit() {
  const fit = await page.evaluate(() => {
    const width = document.documentElement.clientWidth;
    const outside = [...document.querySelectorAll('button, input:not([type=hidden]), select')]
      .filter((e) => { const box = e.getBoundingClientRect(); return box.left < 0 || box.right > width; })
      .map((e) => e.name || e.textContent.trim());
    return { scroll: document.documentElement.scrollWidth, width, outside };
  });
  check(fit.scroll <= fit.width && fit.outside.length === 0,
        `the page does not fit ${phone.width} px: ${JSON.stringify(fit)}`);
}

async function fill(name, value) {
  const field = `[name="${name}"]`;
  await page.$eval(field, (e) => { e.value = ''; });
  await page.type(field, value);
}

async function run() {
  step = 'register a device with one playlist';
  portalCommand(['add-playlist', '--db', db, '--device-id', 'BROWSER-DEVICE', '--name', 'Kitchen & <Co>',
                 '--url', 'http://127.0.0.1:9/kitchen.m3u']);
  const shown = Object.fromEntries(portalCommand(['show', '--db', db, '--device-id', 'BROWSER-DEVICE'])
    .trim().split('\n').map((line) => line.split('=')));
  const mac = shown.mac_address;
  const deviceKey = shown.device_key;
  check(mac && deviceKey, 'the portal shows no MAC address or device key');

  step = 'start the portal';
  const started = await startPortal();
  portal = started.child;
  const base = started.base;

  step = 'start the browser';
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    timeout,
    // CI runs as root, where chromium's sandbox cannot start.
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'],
  });
  page = await browser.newPage();
  page.setDefaultTimeout(timeout);
  await page.setViewport({ ...phone, isMobile: true, hasTouch: true });

  step = 'open the sign-in page in the program\'s look';
  await page.goto(`${base}mylist`, { timeout });
  const look = await page.evaluate(() => {
    const style = (selector) => getComputedStyle(document.querySelector(selector));
    return { title: style('h1').color, ground: style('body').backgroundColor, type: style('body').fontFamily };
  });
  check(look.title === 'rgb(255, 171, 64)' && look.ground === 'rgb(0, 0, 0)' && look.type.includes('Roboto'),
        `the page is not in the program's colours and type: ${JSON.stringify(look)}`);
  await expectPhoneFit();
  await shot('01-sign-in');

  step = 'sign in with a wrong device key';
  await fill('mac_address', mac);
  await fill('device_key', deviceKey === '000000' ? '111111' : '000000');
  await submit('form[action="/mylist/signin"] button');
  await expectMessage('error', 'The MAC address or the device key is wrong.');
  check(await page.$eval('[name="mac_address"]', (e) => e.value) === mac, 'the MAC address was not kept');
  await shot('02-sign-in-refused');

  step = 'sign in';
  await fill('device_key', deviceKey);
  await submit('form[action="/mylist/signin"] button');
  await expectMessage('note', 'You are signed in.');
  check((await page.content()).includes('Kitchen &amp; &lt;Co&gt;'), 'the registered playlist is not listed');
  check(query('SELECT count(*) AS n FROM mylist_sessions')[0].n === 1, 'the portal stored no session');
  await expectPhoneFit();
  await shot('03-signed-in');

  step = 'add a provider account without a password';
  await fill('name', 'Sofa account');
  await page.select('[name="type"]', 'xc');
  await fill('url', 'http://127.0.0.1:9/get.php');
  await fill('username', 'sofa');
  await submit('form[action="/mylist/add"] button');
  await expectMessage('error', 'A provider account needs a user name and a password.');
  const kept = await page.evaluate(() => Object.fromEntries(
    ['name', 'type', 'url', 'username', 'password'].map((n) => [n, document.querySelector(`[name="${n}"]`).value])));
  check(kept.name === 'Sofa account' && kept.type === 'xc' && kept.url === 'http://127.0.0.1:9/get.php' &&
        kept.username === 'sofa' && kept.password === '',
        'the refused entry was not kept in the form (the password must not come back)');
  check(query("SELECT count(*) AS n FROM playlists WHERE name = 'Sofa account'")[0].n === 0,
        'a refused entry was stored');
  await shot('04-add-refused');

  step = 'add a provider account';
  await fill('password', 'sofa-pass');
  await submit('form[action="/mylist/add"] button');
  await expectMessage('note', 'The playlist was added.');
  const added = query("SELECT url, username, password, playlist_type FROM playlists WHERE name = 'Sofa account'");
  check(added.length === 1 && added[0].url === 'http://127.0.0.1:9/get.php' && added[0].username === 'sofa' &&
        added[0].password === 'sofa-pass' && added[0].playlist_type === 'xc',
        'the portal did not store the provider account as entered');
  check(!(await page.content()).includes('sofa-pass'), 'the page shows the password');
  await expectPhoneFit();
  await shot('05-added');

  // Each delete asks first: "Keep it" (focused, so Enter keeps) leaves the list whole; "Delete" removes it.
  const deleteButtonOf = async (name) => {
    const row = await page.evaluateHandle((wanted) => [...document.querySelectorAll('tr')]
      .find((r) => r.textContent.includes(wanted)), name);
    const element = row.asElement();
    return element ? element.$('button') : null;
  };
  step = 'delete a playlist, then keep it at the question';
  let button = await deleteButtonOf('Kitchen & <Co>');
  check(button, 'the playlist has no delete button');
  await Promise.all([page.waitForNavigation({ timeout }), button.click()]);
  // The browser applies autofocus at its next rendering step, which may come after the load event.
  await page.waitForFunction(() => document.activeElement?.textContent.trim() === 'Keep it', { timeout })
    .catch(() => {});
  const question = await page.evaluate(() => ({
    title: document.querySelector('section.question h2')?.textContent ?? '',
    text: document.querySelector('section.question p')?.textContent ?? '',
    focused: document.activeElement?.textContent.trim() ?? '',
  }));
  check(question.title === 'Delete this playlist?' && question.text.includes('Kitchen & <Co>'),
        `no question naming the playlist: ${JSON.stringify(question)}`);
  check(question.focused === 'Keep it', `the safe answer is not focused: ${JSON.stringify(question)}`);
  check(query("SELECT count(*) AS n FROM playlists WHERE name LIKE 'Kitchen%'")[0].n === 1,
        'the playlist went before the question was answered');
  await expectPhoneFit();
  await shot('06-delete-question');
  await Promise.all([page.waitForNavigation({ timeout }), page.keyboard.press('Enter')]);
  await expectMessage('note', 'Nothing was deleted.');
  check(query('SELECT count(*) AS n FROM playlists')[0].n === 2, 'keeping it lost a playlist');

  step = 'delete a playlist, answering the question';
  button = await deleteButtonOf('Kitchen & <Co>');
  await Promise.all([page.waitForNavigation({ timeout }), button.click()]);
  await submit('section.question form[action="/mylist/delete"] button');
  await expectMessage('note', 'The playlist was deleted.');
  check(query("SELECT count(*) AS n FROM playlists WHERE name LIKE 'Kitchen%'")[0].n === 0,
        'the deleted playlist is still stored');
  check(query('SELECT count(*) AS n FROM playlists')[0].n === 1, 'the other playlist went with it');
  await shot('07-deleted');

  step = 'change the parental PIN';
  await fill('pin', '4321');
  await submit('form[action="/mylist/pin"] button');
  await expectMessage('note', 'The parental PIN was changed.');
  check(query('SELECT parent_pin FROM devices')[0].parent_pin === '4321', 'the portal did not store the PIN');
  await shot('08-pin');

  step = 'sign out';
  await submit('form[action="/mylist/signout"] button');
  await expectMessage('note', 'You are signed out.');
  check(await page.$('form[action="/mylist/signin"]'), 'the sign-in form is not shown');
  check(query('SELECT count(*) AS n FROM mylist_sessions')[0].n === 0, 'the session is still stored');
  await page.reload({ timeout });
  check(!(await page.$('form[action="/mylist/signout"]')), 'still signed in after a reload');
  await shot('09-signed-out');
}

let failed = false;
try {
  await run();
  console.log('mylist page: every step passed');
} catch (error) {
  failed = true;
  console.error(`mylist page: step "${step}" failed: ${error.message}`);
  if (page) await shot('failed').catch(() => {});
} finally {
  if (browser) await browser.close().catch(() => {});
  if (portal) portal.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
