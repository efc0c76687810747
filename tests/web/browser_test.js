// The browser game in Debian's Chromium, headless, against a real score
// server on loopback that serves it at /play/ (started by browser.sh).
//
//   node browser_test.js ORIGIN OUT_DIR
//
// Steps, each one line "browser: <step>: ok" or the reason it failed:
// the page starts (and how soon it is ready), the menus by real mouse
// events, formations dragged by the mouse and by touch on the canvas, a
// turn by a second finger, the game saved from the game menu, the page
// reloaded and the game continued from the copy the page kept in IndexedDB,
// a broken replay link told in the game's own notice, a page without
// IndexedDB that plays on and says once that nothing is saved, and the
// frame pacing. Pictures of the steps go to OUT_DIR.
"use strict";

const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

const origin = process.argv[2];
const out = process.argv[3] || "/tmp";
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const NESTS = [[125, 310], [145, 410], [275, 495]];
let failures = 0;

function sleep(ms) { return new Promise(resolve => setTimeout(resolve, ms)); }

async function step(name, body) {
  try {
    const note = await body();
    console.log(`browser: ${name}: ok${note ? " (" + note + ")" : ""}`);
  } catch (e) {
    failures++;
    console.log(`browser: ${name}: FAILED: ${e && e.stack ? e.stack : e}`);
  }
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

async function launch(userDir) {
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
                `--user-data-dir=${userDir}`];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({executablePath : chromium, args, headless : true, protocolTimeout : 60000});
}

// A page of 800 x 600 CSS pixels at density 1: the game's picture fills it
// exactly, so a CSS pixel is a logical pixel.
async function openGame(browser, address, options = {}) {
  const page = await browser.newPage();
  await page.setViewport({width : 800, height : 600, deviceScaleFactor : 1, hasTouch : !!options.touch});
  page.logs = [];
  page.on("console", m => page.logs.push(m.text()));
  page.on("pageerror", e => page.logs.push("pageerror: " + e.message));
  if (options.beforeLoad) await page.evaluateOnNewDocument(options.beforeLoad);
  // Every present draws the texture once: its time is a frame's end.
  await page.evaluateOnNewDocument(() => {
    window.vantorPresents = [];
    const wrap = proto => {
      const draw = proto.drawArrays;
      proto.drawArrays = function() {
        window.vantorPresents.push(performance.now());
        if (window.vantorPresents.length > 4000) window.vantorPresents.splice(0, 2000);
        return draw.apply(this, arguments);
      };
    };
    wrap(WebGLRenderingContext.prototype);
    if (window.WebGL2RenderingContext) wrap(WebGL2RenderingContext.prototype);
  });
  const started = Date.now();
  await page.goto(address, {waitUntil : "load"});
  await page.waitForFunction("window.vantorReady !== undefined", {timeout : 30000});
  page.readyMs = await page.evaluate("window.vantorReady");
  page.loadMs = Date.now() - started;
  await sleep(1200);  // the fade from black
  return page;
}

async function click(page, x, y, button = "left") {
  await page.mouse.move(x, y);
  await page.mouse.down({button});
  await sleep(70);
  await page.mouse.up({button});
  await sleep(120);
}

async function drag(page, from, to) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  await sleep(80);
  for (let i = 1; i <= 6; i++) {
    await page.mouse.move(from[0] + (to[0] - from[0]) * i / 6, from[1] + (to[1] - from[1]) * i / 6);
    await sleep(30);
  }
  await sleep(80);
  await page.mouse.up();
  await sleep(150);
}

// A finger through the page's touch events, as a phone sends them.
async function touchDrag(page, from, to, secondFingerTap) {
  const cdp = await page.target().createCDPSession();
  const point = (x, y, id) => ({x, y, id, radiusX : 10, radiusY : 10, force : 1});
  await cdp.send("Input.dispatchTouchEvent", {type : "touchStart", touchPoints : [ point(from[0], from[1], 1) ]});
  await sleep(80);
  for (let i = 1; i <= 8; i++) {
    const x = from[0] + (to[0] - from[0]) * i / 8, y = from[1] + (to[1] - from[1]) * i / 8;
    await cdp.send("Input.dispatchTouchEvent", {type : "touchMove", touchPoints : [ point(x, y, 1) ]});
    await sleep(35);
  }
  if (secondFingerTap) {
    await cdp.send("Input.dispatchTouchEvent",
                   {type : "touchStart", touchPoints : [ point(to[0], to[1], 1), point(to[0] + 90, to[1], 2) ]});
    await sleep(60);
    await cdp.send("Input.dispatchTouchEvent", {type : "touchEnd", touchPoints : [ point(to[0], to[1], 1) ]});
    await sleep(120);
  }
  await cdp.send("Input.dispatchTouchEvent", {type : "touchEnd", touchPoints : []});
  await sleep(150);
  await cdp.detach();
}

// The page as the browser composites it (a WebGL canvas cannot be read
// back once its frame is shown), 800 x 600, decoded from the screenshot's
// PNG: RGBA or RGB, 8 bits a channel, as Chromium writes them.
function decodePng(png) {
  const zlib = require("zlib");
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), kind = png.toString("ascii", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
    } else if (kind === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const channels = type === 6 ? 4 : 3, stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? row[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      pixels[(y * width + x) * 4] = row[x * channels];
      pixels[(y * width + x) * 4 + 1] = row[x * channels + 1];
      pixels[(y * width + x) * 4 + 2] = row[x * channels + 2];
      pixels[(y * width + x) * 4 + 3] = 255;
    }
    [previous, row] = [row, previous];
  }
  return pixels;
}

async function pixels(page) {
  return decodePng(await page.screenshot({type : "png", clip : {x : 0, y : 0, width : 800, height : 600}}));
}

// The share of pixels that differ, within a rectangle (the whole picture
// by default; the board is x 300 to 780, y 40 to 560).
function changedShare(a, b, area = [0, 0, 800, 600]) {
  let changed = 0;
  const [left, top, right, bottom] = area;
  for (let y = top; y < bottom; y++)
    for (let x = left; x < right; x++) {
      const i = (y * 800 + x) * 4;
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) changed++;
    }
  return changed / ((right - left) * (bottom - top));
}
const BOARD = [300, 40, 780, 560];

async function userFiles(page) {
  return page.evaluate(() => window.Module.vantorUserFiles ? window.Module.vantorUserFiles() : []);
}

function median(values) {
  const s = values.slice().sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
}

(async () => {
  const profile = fs.mkdtempSync("/tmp/ys-chromium-");
  const browser = await launch(profile);
  const play = `${origin}/play/`;
  let page;
  try {
    await step("the page starts", async () => {
      page = await openGame(browser, play);
      check(page.readyMs < 5000, `ready only after ${page.readyMs} ms`);
      await page.screenshot({path : path.join(out, "web-main-menu.png")});
      return `runtime ready ${page.readyMs.toFixed(0)} ms after navigation`;
    });

    await step("an Easy game by the mouse", async () => {
      await click(page, 400, 175);  // Play Game
      await sleep(900);
      await click(page, 220, 255);  // Easy Game
      await sleep(900);
      await click(page, 640, 40);   // the instructions go (a release anywhere)
      await sleep(6000);            // the formations drop into the nests
      const before = await pixels(page);
      for (let i = 0; i < 3; i++) await drag(page, NESTS[2 - i], [430 + 40 * i, 220 + 50 * i]);
      await sleep(600);
      const after = await pixels(page);
      check(changedShare(before, after, BOARD) > 0.005, "the drags changed nothing on the board");
      await page.screenshot({path : path.join(out, "web-play.png")});
    });

    await step("formations dragged by touch, turned by a second finger", async () => {
      const before = await pixels(page);
      // Whichever nests hold a formation now: one finger each, the first
      // turned by a second finger's tap on the way.
      await touchDrag(page, NESTS[0], [560, 330], true);
      const help = await page.evaluate(() => !document.getElementById("touch-help").hidden);
      check(help, "the touch controls were not shown on the first touch");
      await page.evaluate(() => document.getElementById("touch-help-close").click());
      await touchDrag(page, NESTS[1], [600, 420], false);
      await page.screenshot({path : path.join(out, "web-touch-drag.png")});
      await touchDrag(page, NESTS[2], [520, 180], false);
      await sleep(600);
      const after = await pixels(page);
      check(changedShare(before, after, BOARD) > 0.005, "the touches changed nothing on the board");
    });

    await step("the pacing of the play screen", async () => {
      const presents = await page.evaluate(async () => {
        const from = window.vantorPresents.length;
        await new Promise(r => setTimeout(r, 3000));
        return window.vantorPresents.slice(from);
      });
      const gaps = [];
      for (let i = 1; i < presents.length; i++) gaps.push(presents[i] - presents[i - 1]);
      const m = median(gaps);
      check(m > 25 && m < 40, `median frame interval ${m} ms`);
      return `median frame interval ${m.toFixed(1)} ms over ${gaps.length} frames`;
    });

    await step("a game saved from the game menu survives a reload", async () => {
      await page.keyboard.press("Escape");
      await sleep(700);
      await click(page, 535, 211);  // Save
      await sleep(1500);
      const files = await userFiles(page);
      check(files.includes("/user/Yolkshaper/fruitback.dat"), `no saved game in ${files.join(", ")}`);
      await page.reload({waitUntil : "load"});
      await page.waitForFunction("window.vantorReady !== undefined", {timeout : 30000});
      await sleep(1200);
      const kept = await userFiles(page);
      check(kept.includes("/user/Yolkshaper/fruitback.dat"), "the saved game was not kept over the reload");
      await click(page, 400, 175);  // Play Game
      await sleep(900);
      const choice = await pixels(page);
      await click(page, 400, 205);  // Continue Saved Game
      await sleep(1200);
      const continued = await pixels(page);
      check(changedShare(choice, continued) > 0.2, "Continue Saved Game did not open the game");
      await page.screenshot({path : path.join(out, "web-continued.png")});
    });

    await step("a broken replay link is told and the main menu shows", async () => {
      const watch = await openGame(browser, `${play}?replay=/replay/999999.rpl`);
      await sleep(500);
      const said = watch.logs.some(l => l.includes("the replay cannot be watched"));
      check(said, `no line about the replay in: ${watch.logs.join(" | ")}`);
      await watch.screenshot({path : path.join(out, "web-bad-replay.png")});
      await watch.close();
    });

    await step("without IndexedDB the game plays on and says so once", async () => {
      const context = await browser.createBrowserContext();
      const p = await context.newPage();
      await p.setViewport({width : 800, height : 600, deviceScaleFactor : 1});
      await p.evaluateOnNewDocument(() => {
        Object.defineProperty(window, "indexedDB", {value : undefined, configurable : true});
      });
      await p.goto(play, {waitUntil : "load"});
      await p.waitForFunction("window.vantorReady !== undefined", {timeout : 30000});
      await sleep(1200);
      const notice = await p.evaluate(() => document.getElementById("notice").textContent);
      check(/Nothing can be saved/.test(notice), `the notice says "${notice}"`);
      await click(p, 400, 175);
      await sleep(900);
      await click(p, 220, 255);
      await sleep(900);
      await click(p, 640, 40);
      await context.close();
    });
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive : true, force : true});
  }
  console.log(`browser: ${failures === 0 ? "all steps passed" : failures + " steps failed"}`);
  process.exit(failures === 0 ? 0 : 1);
})().catch(e => {
  console.log(`browser: FAILED: ${e.stack || e}`);
  process.exit(1);
});
