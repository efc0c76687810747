// The browser game in Debian's Chromium, headless, against real score
// servers on loopback that serve it at /play/ (started by browser.sh): one
// serves the page as it is shipped (build-web/play), the other the tests'
// copy of the game with its probe (build-web/probe), which tells the test
// the screen, the game's counters and the next move, and can give the game
// the driver's stepped clock.
//
//   node browser_test.js SHIPPED_ORIGIN PROBE_ORIGIN NATIVE_PICTURES PICTURES_SCRIPT OUT_DIR
//
// Steps, each one line "browser: <step>: ok (figures)" or the reason it
// failed: the shipped page starts (how soon, how much it downloads, its
// types and encodings), sharp at density 2 and letterboxed; the native
// game's pictures of a script's screens and the browser game's of the same
// frames; a whole game by the mouse to "Out of Space" (the frame's work and
// the frame interval measured meanwhile, a hidden tab pausing it), its
// name entered and shared, and its entry verified by the server; a whole
// game by touch alone (drags lifted above the finger, turns by a second
// finger and by taps on the formation in hand, the name typed through the
// page's Keys); the scores page's Play and Watch links, a replay watched
// from it; a game saved, the page reloaded and the game continued from
// IndexedDB; replays that are missing, damaged or of another version; a
// page without IndexedDB. Pictures go to OUT_DIR.
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const [shipped, probed, nativePictures, picturesScript, out] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const NESTS = [[125, 310], [145, 410], [275, 495]];  // the nests' centres (logical pixels)
const SCREEN = {play : 0, pause : 1, gameMenu : 2, gameChoice : 3, mainMenu : 4, highScores : 7, nameEntry : 8,
                help : 9};
const LIFT = 64;           // how far above the finger a touch drag points (play.js), at scale 1
const HAND_REACH = 60;     // a finger this near the held formation is on it (play.js)
const MOVES_LIMIT = 400;   // placements one whole game may take
const GAME_MS = 300000;    // and the time
// The high-score row's share and verify status (game/scores/score_submit.h).
const SHARE = {notSent : 0, accepted : 1, failed : 5};
const VERIFY = {none : 0, ok : 1};
const HIGH_SCORE = 510;    // above every score of a new high-score table (300 to 500)
let failures = 0;
const figures = {};

function sleep(ms) { return new Promise(resolve => setTimeout(resolve, ms)); }

// YS_WEB_STEPS (a regular expression) runs only the steps it matches;
// YS_WEB_TRACE=1 prints every move of the whole games.
const only = process.env.YS_WEB_STEPS ? new RegExp(process.env.YS_WEB_STEPS) : null;
const trace = process.env.YS_WEB_TRACE === "1";

async function step(name, body) {
  if (only && !only.test(name)) return;
  const started = Date.now();
  try {
    const note = await body();
    console.log(`browser: ${name}: ok${note ? " (" + note + ")" : ""} [${((Date.now() - started) / 1000).toFixed(1)} s]`);
  } catch (e) {
    failures++;
    console.log(`browser: ${name}: FAILED: ${e && e.stack ? e.stack : e}`);
  }
}

function check(condition, what) {
  if (!condition) throw new Error(what);
}

function median(values) {
  const s = values.slice().sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
}
function percentile(values, p) {
  const s = values.slice().sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * p))] : NaN;
}

async function launch(userDir) {
  const args = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
                // A tab that was behind another one keeps its timers' pace.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows",
                `--user-data-dir=${userDir}`];
  // Chromium refuses to start as root with its sandbox.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({executablePath : chromium, args, headless : true, protocolTimeout : 120000});
}

// A page of 800 x 600 CSS pixels (density 1 unless asked): the game's
// picture fills it exactly, so a CSS pixel is a logical pixel.
async function openGame(context, address, options = {}) {
  const page = await context.newPage();
  await page.setViewport({width : options.width || 800, height : options.height || 600,
                          deviceScaleFactor : options.density || 1, hasTouch : !!options.touch});
  page.logs = [];
  page.on("console", m => page.logs.push(m.text()));
  page.on("pageerror", e => page.logs.push("pageerror: " + e.message));
  if (options.beforeLoad) await page.evaluateOnNewDocument(options.beforeLoad);
  if (options.offline) {
    // The score server's answers refused, as for a native game without one
    // (a seed it issued would start other games than the game's clock).
    await page.setRequestInterception(true);
    page.on("request", r => (new URL(r.url()).pathname.startsWith("/play/") ? r.continue() : r.abort()));
  }
  // Every present draws the game's texture once: its time is a frame's end.
  await page.evaluateOnNewDocument(() => {
    window.vantorPresents = [];
    const wrap = proto => {
      const draw = proto.drawArrays;
      proto.drawArrays = function() {
        window.vantorPresents.push(performance.now());
        if (window.vantorPresents.length > 8000) window.vantorPresents.splice(0, 4000);
        return draw.apply(this, arguments);
      };
    };
    wrap(WebGLRenderingContext.prototype);
    if (window.WebGL2RenderingContext) wrap(WebGL2RenderingContext.prototype);
  });
  await page.goto(address, {waitUntil : "load"});
  await page.waitForFunction("window.vantorReady !== undefined", {timeout : 30000});
  page.readyMs = await page.evaluate("window.vantorReady");
  if (!options.noSettle) await sleep(1200);  // the fade from black
  return page;
}

// --- the probe -------------------------------------------------------------------
async function probe(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._ProbeState())));
}
async function waitProbe(page, test, what, timeout = 10000) {
  const until = Date.now() + timeout;
  let s;
  for (;;) {
    s = await probe(page);
    if (test(s)) return s;
    if (Date.now() > until) throw new Error(`${what}: the game shows ${JSON.stringify(s)}`);
    await sleep(50);
  }
}

// --- pictures ----------------------------------------------------------------------
// RGBA or RGB PNG, 8 bits a channel (as Chromium and the driver write them),
// into {width, height, pixels (RGBA)}.
function decodePng(png) {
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
  return {width, height, pixels};
}

// The page as the browser composites it (a WebGL canvas cannot be read back
// once its frame is shown), without resizing the page for the picture.
async function screenshot(page, file, width = 800, height = 600) {
  const png = await page.screenshot({type : "png", clip : {x : 0, y : 0, width, height},
                                     captureBeyondViewport : false});
  if (file) fs.writeFileSync(path.join(out, file), png);
  return decodePng(png);
}

// Pixels that differ in the game's own 16-bit colours (5, 6 and 5 bits):
// the native picture's writer widens them by repeating their top bits, the
// browser's display conversion by shifting, so only those bits are the
// screen's.
function differing16(a, b) {
  let count = 0, first = null;
  for (let i = 0; i < a.pixels.length; i += 4) {
    if ((a.pixels[i] >> 3) !== (b.pixels[i] >> 3) || (a.pixels[i + 1] >> 2) !== (b.pixels[i + 1] >> 2) ||
        (a.pixels[i + 2] >> 3) !== (b.pixels[i + 2] >> 3)) {
      if (!first) first = [(i / 4) % a.width, Math.floor(i / 4 / a.width)];
      count++;
    }
  }
  return {count, first};
}

// The share of pixels that differ at all, within [left, top, right, bottom].
function changedShare(a, b, area = [0, 0, 800, 600]) {
  let changed = 0;
  const [left, top, right, bottom] = area;
  for (let y = top; y < bottom; y++)
    for (let x = left; x < right; x++) {
      const i = (y * a.width + x) * 4;
      if (a.pixels[i] !== b.pixels[i] || a.pixels[i + 1] !== b.pixels[i + 1] || a.pixels[i + 2] !== b.pixels[i + 2])
        changed++;
    }
  return changed / ((right - left) * (bottom - top));
}

// --- input -------------------------------------------------------------------------
async function click(page, x, y, button = "left") {
  await page.mouse.move(x, y);
  await page.mouse.down({button});
  await sleep(60);
  await page.mouse.up({button});
  await sleep(100);
}

async function touchSession(page) {
  const cdp = await page.target().createCDPSession();
  const point = (x, y, id) => ({x, y, id, radiusX : 8, radiusY : 8, force : 1});
  const send = (type, points) => cdp.send("Input.dispatchTouchEvent", {type, touchPoints : points});
  return {
    async tap(x, y) {
      await send("touchStart", [ point(x, y, 1) ]);
      await sleep(60);
      await send("touchEnd", []);
      await sleep(90);
    },
    // One finger from one point to another; turns: second-finger taps on the way.
    async drag(from, to, turns = 0) {
      await send("touchStart", [ point(from[0], from[1], 1) ]);
      await sleep(60);
      for (let i = 1; i <= 6; i++) {
        await send("touchMove", [ point(from[0] + (to[0] - from[0]) * i / 6, from[1] + (to[1] - from[1]) * i / 6, 1) ]);
        await sleep(35);
      }
      for (let t = 0; t < turns; t++) {
        // (A touchEnd names the points that lift.)
        // The second finger lands on the page, beside the first.
        const second = point(to[0] + (to[0] + 100 < 790 ? 100 : -100), Math.max(10, to[1] - 40), 2);
        await send("touchStart", [ point(to[0], to[1], 1), second ]);
        await sleep(50);
        await send("touchEnd", [ second ]);
        await sleep(70);
      }
      await send("touchEnd", []);
      await sleep(120);
    },
    detach() { return cdp.detach(); },
  };
}

// --- the frame's work and the frame interval ---------------------------------------
// The stretches the program ran between sleeps (Module.vantorBusy: start and
// end pairs) that hold a present (a draw of the texture): each is one frame's
// events, drawing, conversion and present.
async function frameFigures(page, since) {
  return page.evaluate(from => {
    const busy = Module.vantorBusy || [], presents = window.vantorPresents.filter(t => t >= from);
    const work = [];
    let p = 0;
    for (let i = 0; i + 1 < busy.length; i += 2) {
      if (busy[i] < from) continue;
      while (p < presents.length && presents[p] < busy[i]) p++;
      if (p < presents.length && presents[p] <= busy[i + 1]) work.push(busy[i + 1] - busy[i]);
    }
    const gaps = [];
    for (let i = 1; i < presents.length; i++) gaps.push(presents[i] - presents[i - 1]);
    return {work, gaps};
  }, since);
}

// --- a whole game --------------------------------------------------------------------
// Plays the game on the page to its end, one placement at a time as the
// probe says, by move(s, page) (the mouse or touch); returns the probe at
// the end and the placements made.
async function playToEnd(page, move) {
  let placements = 0, misses = 0, scoring = -1;
  const until = Date.now() + GAME_MS;
  while (placements < MOVES_LIMIT && Date.now() < until) {
    let s = await probe(page);
    if (s.over) return {s, placements};
    // Rows cleared first, for a score the high-score table takes, then a
    // board filled as fast as it goes.
    const want = s.score < HIGH_SCORE ? 1 : 0;
    if (want !== scoring) {
      await page.evaluate(k => Module._ProbePlayer(k), want);
      scoring = want;
      continue;
    }
    check(s.screen === SCREEN.play, `the play screen went away: ${JSON.stringify(s)}`);
    if (!s.move) {
      await sleep(80);  // the next formations are still coming
      continue;
    }
    if (trace) console.log(`browser: move ${placements}: ${JSON.stringify(s)}`);
    await move(s, placements);
    const placed = s.placed;
    s = await waitProbe(page, t => t.placed > placed || t.over, "the formation was not placed", 3000)
            .catch(e => e);
    if (s instanceof Error) {
      if (++misses > 3) throw s;
      // A formation still in hand (a move that came too late) goes back.
      if ((await probe(page)).hand) await page.keyboard.press("KeyB").catch(() => {});
      continue;
    }
    placements++;
  }
  throw new Error(`no end after ${placements} placements: ${JSON.stringify(await probe(page))}`);
}

async function mouseMove(page, s) {
  const [nx, ny] = NESTS[s.move.nest];
  await page.mouse.move(nx, ny);
  await page.mouse.down();
  await sleep(40);
  for (let t = 0; t < s.move.turns; t++) {
    await page.mouse.down({button : "right"});
    await page.mouse.up({button : "right"});
    await sleep(40);
  }
  await page.mouse.move((nx + s.move.x) / 2, (ny + s.move.y) / 2);
  await sleep(35);
  await page.mouse.move(s.move.x, s.move.y);
  await sleep(40);
  await page.mouse.up();
}

// Touch: a drag lifted above the finger with second-finger turns where the
// finger can go below the target, else (and every other move) taps: the
// nest, the formation in hand for each turn, then the cell.
async function touchMove(page, touch, s, i) {
  const [nx, ny] = NESTS[s.move.nest];
  const {x, y, turns} = s.move;
  const nearNest = Math.hypot(x - nx, y - ny) < HAND_REACH + 10;
  if ((i % 2 === 0 || nearNest) && y + LIFT < 596) {
    await touch.drag([nx, ny], [x, y + LIFT], turns);
    return;
  }
  if (nearNest) {
    // Too low to lift to and too near the nest to tap: carry it there.
    await touch.tap(nx, ny);
    for (let t = 0; t < turns; t++) await touch.tap(nx + 5, ny + 5);
    await touch.drag([nx, ny], [x, y + LIFT > 596 ? y : y + LIFT]);
    return;
  }
  await touch.tap(nx, ny);
  await waitProbe(page, t => t.hand, "a tap on the nest picked nothing up", 2000);
  for (let t = 0; t < turns; t++) await touch.tap(nx + 8, ny - 6);
  await touch.tap(x, y);
}

async function startGame(page, kindPoint) {
  await click(page, 400, 175);  // Play Game
  await waitProbe(page, s => s.screen === SCREEN.gameChoice, "no game choice");
  await sleep(700);
  await click(page, kindPoint[0], kindPoint[1]);
  await waitProbe(page, s => s.screen === SCREEN.play && s.instructions, "no new game");
  await sleep(700);
}

// The name entry after a game's end, then the high scores.
async function enterName(page, type) {
  await waitProbe(page, s => s.screen === SCREEN.nameEntry, "no name entry after the end", 12000);
  await sleep(800);
  await type();
  await waitProbe(page, s => s.screen === SCREEN.highScores, "the name entry did not end");
  await sleep(800);
}

// The server's table for a name: its entries in /scores.json.
async function serverEntries(page, origin, name) {
  const table = await page.evaluate(async address => (await fetch(address, {cache : "no-store"})).json(),
                                    `${origin}/scores.json`);
  const found = [];
  (function walk(v) {
    if (Array.isArray(v)) v.forEach(walk);
    else if (v && typeof v === "object") {
      if (v.name === name) found.push(v);
      Object.values(v).forEach(walk);
    }
  })(table);
  return found;
}

// --- the steps -----------------------------------------------------------------------
(async () => {
  const profile = fs.mkdtempSync("/tmp/ys-chromium-");
  const browser = await launch(profile);
  const play = `${shipped}/play/`, probePlay = `${probed}/play/`;
  try {
    await step("the shipped page starts", async () => {
      const context = await browser.createBrowserContext();
      const responses = [];
      const page = await context.newPage();
      page.on("response", r => responses.push(r));
      const cdp = await page.target().createCDPSession();
      await cdp.send("Network.enable");
      // What the first game needs, and the other languages' pictures that
      // come once the game runs (web_runtime.js), apart.
      let bytes = 0, later = 0;
      const urls = {};
      cdp.on("Network.requestWillBeSent", e => { urls[e.requestId] = e.request.url; });
      cdp.on("Network.loadingFinished", e => {
        if (/\/lang\/art-[a-z_]+\.vxp$/.test(urls[e.requestId] || "")) later += e.encodedDataLength;
        else bytes += e.encodedDataLength;
      });
      await page.setViewport({width : 800, height : 600, deviceScaleFactor : 1});
      await page.goto(play, {waitUntil : "load"});
      await page.waitForFunction("window.vantorReady !== undefined", {timeout : 30000});
      const ready = await page.evaluate("window.vantorReady");
      await sleep(1500);
      await screenshot(page, "web-main-menu.png");
      const wasm = responses.find(r => r.url().endsWith("/yolkshaper.wasm"));
      check(wasm && wasm.headers()["content-type"] === "application/wasm", "the WebAssembly is not application/wasm");
      check(wasm.headers()["content-encoding"] === "gzip", "the WebAssembly came without Content-Encoding: gzip");
      const data = responses.find(r => r.url().endsWith("/yolkshaper.data"));
      check(data && data.headers()["content-encoding"] === "gzip", "the data came without gzip");
      check(/no-cache/.test(wasm.headers()["cache-control"] || ""), "no Cache-Control on the game's files");
      check(ready < 5000, `ready only after ${ready} ms`);
      check(bytes <= 2000000, `the first game downloads ${bytes} bytes`);
      figures.readyMs = ready;
      figures.downloadBytes = bytes;
      await context.close();
      return `runtime ready ${ready.toFixed(0)} ms after navigation; ${(bytes / 1e6).toFixed(2)} MB ` +
             `downloaded for the first game in English, ${(later / 1e6).toFixed(2)} MB of the other languages' ` +
             `pictures after it started; ${responses.length} answers`;
    });

    await step("sharp at density 2, letterboxed in a wider page", async () => {
      const context = await browser.createBrowserContext();
      const sharp = await openGame(context, play, {density : 2});
      const size = await sharp.evaluate(() => [document.getElementById("canvas").width,
                                               document.getElementById("canvas").height]);
      check(size[0] === 1600 && size[1] === 1200, `the canvas draws ${size} pixels at density 2`);
      const p = await screenshot(sharp, "web-density-2.png");
      check(p.width === 1600 && p.height === 1200, `a ${p.width} x ${p.height} picture`);
      // Every logical pixel is a 2 x 2 square of one colour (no blur), away
      // from the page's buttons in the bottom left corner.
      let blurred = 0;
      for (let y = 0; y < 1000; y += 2)
        for (let x = 200; x < 1600; x += 2) {
          const i = (y * 1600 + x) * 4;
          for (const j of [i + 4, i + 6400, i + 6404])
            if (p.pixels[i] !== p.pixels[j] || p.pixels[i + 1] !== p.pixels[j + 1] || p.pixels[i + 2] !== p.pixels[j + 2])
              blurred++;
        }
      check(blurred === 0, `${blurred} pixels differ within the squares of their logical pixels`);
      await sharp.close();
      const wide = await openGame(context, play, {width : 1000, height : 600});
      const w = await screenshot(wide, null, 1000, 600);
      let lit = 0, inside = 0;
      for (let y = 0; y < 600; y++)
        for (let x = 0; x < 1000; x++) {
          const i = (y * 1000 + x) * 4, on = w.pixels[i] + w.pixels[i + 1] + w.pixels[i + 2] > 30;
          if (y >= 540) continue;  // the page's buttons
          if (x < 100 || x >= 900) lit += on ? 1 : 0;
          else if (on) inside++;
        }
      check(lit < 200, `${lit} lit pixels beside the picture`);
      check(inside > 400000, "no picture between the bars");
      await context.close();
      return "every logical pixel a 2 x 2 square; 100-pixel bars beside the picture in a 1000 x 600 page";
    });

    await step("the same pictures as the native game, frame for frame", async () => {
      const lines = fs.readFileSync(picturesScript, "utf8").split("\n").map(l => l.trim())
                        .filter(l => l && !l.startsWith("#")).map(l => l.split(/\s+/));
      check(lines[0][0] === "frames", "the script starts with frames");
      const context = await browser.createBrowserContext();
      let drawn = +lines[0][1];
      const page = await openGame(context, `${probePlay}?probe-clock=stepped&probe-hold=${drawn - 1}`,
                                  {noSettle : true, offline : true});
      // The page's own buttons and notices are not the game's picture.
      await page.evaluate(() => ["bar", "notice", "touch-help"].forEach(id => { document.getElementById(id).hidden = true; }));
      // The game stands at frame `drawn`; run(n) lets n more frames run.
      const held = async () => {
        await page.waitForFunction(n => Module._ProbeFrames() === n, {timeout : 30000}, drawn - 1);
        const clock = await page.evaluate(() => Module._ProbeClock());
        check(clock === 1 + 31 * (drawn - 1), `the stepped clock reads ${clock} at frame ${drawn}`);
        await sleep(60);
      };
      const run = async n => {
        drawn += n;
        await page.evaluate(k => Module._ProbeRun(k), n);
        await held();
      };
      await held();
      const compared = [];
      for (const [command, ...a] of lines.slice(1)) {
        const n = a.map(Number);
        if (command === "frames") {
          await run(n[0]);
        } else if (command === "move") {
          await page.mouse.move(n[0], n[1]);
          await run(1);
        } else if (command === "click") {
          await page.mouse.move(n[0], n[1]);
          await page.mouse.down();
          await run(1);
          await page.mouse.up();
          await run(1);
        } else if (command === "drag") {
          await page.mouse.move(n[0], n[1]);
          await page.mouse.down();
          await run(1);
          for (let s = 1; s <= 8; s++) {
            await page.mouse.move(Math.trunc(n[0] + (n[2] - n[0]) * s / 8), Math.trunc(n[1] + (n[3] - n[1]) * s / 8));
            await run(1);
          }
          await page.mouse.up();
          await run(1);
        } else if (command === "shot") {
          const browserShot = await screenshot(page, "web-same-" + a[0]);
          const nativeShot = decodePng(fs.readFileSync(path.join(nativePictures, a[0])));
          const d = differing16(browserShot, nativeShot);
          check(d.count === 0, `${a[0]} at frame ${drawn}: ${d.count} pixels differ, the first at ${d.first}`);
          compared.push(`${a[0]} (frame ${drawn})`);
        } else if (command !== "close") {
          throw new Error(`the pictures script has "${command}", which this test does not play`);
        }
      }
      await context.close();
      return `identical in every pixel: ${compared.join(", ")}`;
    });

    let page;
    await step("a whole game by the mouse to Out of Space, named and shared", async () => {
      const context = await browser.createBrowserContext();
      page = await openGame(context, probePlay);
      await startGame(page, [220, 255]);  // Easy
      await click(page, 640, 40);         // the instructions go
      await waitProbe(page, s => !s.instructions, "the instructions stay");
      const since = await page.evaluate(() => performance.now());
      let hidden = null;
      const end = await playToEnd(page, async (s, i) => {
        await mouseMove(page, s);
        if (i === 6) hidden = await hideTab(page);
      });
      const frames = await frameFigures(page, since);
      figures.work = frames.work;
      figures.gaps = frames.gaps;
      check(/Out of Space/.test(end.s.overText), `the game ended with "${end.s.overText}"`);
      check(hidden === "paused", `a hidden tab: ${hidden}`);
      await screenshot(page, "web-out-of-space.png");
      await enterName(page, async () => {
        await page.keyboard.type("Hen");
        await page.keyboard.press("Enter");
      });
      const before = await serverEntries(page, probed, "Hen");
      await click(page, 350, 550);  // Share Scores
      // The game's own row (replay bytes, share and verify status) is marked
      // once the entry and its replay have had their answers; the page stays
      // alive meanwhile, so the probe answers during the share's waits. The
      // bound is both requests' whole reply limits and more.
      const top = (await waitProbe(page, s => s.top[1] !== SHARE.notSent, "the share is not marked", 40000)).top;
      await sleep(500);  // the table drawn again with the row's marks
      await screenshot(page, "web-shared.png");
      const entries = await serverEntries(page, probed, "Hen");
      if (trace) console.log(page.logs.join("\n"));
      check(before.length === 0 && entries.length === 1, `the server holds ${entries.length} entries named Hen`);
      const e = entries[0] || {};
      check(e.score === end.s.score, `the server has score ${e.score}, the game ${end.s.score}`);
      check(top[1] === SHARE.accepted && top[2] === VERIFY.ok,
            `the game's row: share status ${top[1]}, verify status ${top[2]} (want accepted and verified)`);
      check(top[0] > 0 && e.verified, `the server holds the entry ${e.verified ? "verified" : "not verified"}, ` +
                                      `the game a replay of ${top[0]} bytes`);
      await click(page, 120, 550);  // back to the table
      return `${end.placements} placements, score ${end.s.score}, level ${end.s.level}; ` +
             `on the server: ${e.verified ? "verified" : "stored, not verified"} (the game's row: a replay of ` +
             `${top[0]} bytes, share status ${top[1]}, verify status ${top[2]}); ` +
             `frame work median ${median(frames.work).toFixed(2)} ms (90% ${percentile(frames.work, 0.9).toFixed(2)}) ` +
             `over ${frames.work.length} frames; frame interval median ${median(frames.gaps).toFixed(1)} ms`;
    });

    // The tab hidden for a moment, as a switch to another tab does: the game
    // pauses as when its window loses the focus, and a click goes on.
    async function hideTab(p) {
      // The page keeps its focus (so only the hidden tab can pause it).
      const cdp = await p.target().createCDPSession();
      await cdp.send("Emulation.setFocusEmulationEnabled", {enabled : true});
      const other = await p.browserContext().newPage();
      await other.bringToFront();
      await sleep(200);
      figures.hiddenBy = "another tab in front";
      if (await p.evaluate(() => document.visibilityState) !== "hidden") {
        figures.hiddenBy = "the page told it is hidden (this headless browser keeps background tabs visible)";
        // A headless browser may keep every tab visible: its page is told so.
        await p.evaluate(() => {
          Object.defineProperty(document, "visibilityState", {value : "hidden", configurable : true});
          Object.defineProperty(document, "hidden", {value : true, configurable : true});
          document.dispatchEvent(new Event("visibilitychange"));
        });
      }
      const s = await waitProbe(p, t => t.screen === SCREEN.pause, "the hidden tab did not pause the game", 5000)
                    .catch(e => e);
      await other.close();
      await p.bringToFront();
      await p.evaluate(() => {
        delete document.visibilityState;
        delete document.hidden;
        document.dispatchEvent(new Event("visibilitychange"));
      });
      await cdp.send("Emulation.setFocusEmulationEnabled", {enabled : false});
      await cdp.detach();
      if (s instanceof Error) return s.message;
      await sleep(300);
      await click(p, 600, 300);  // go on
      await waitProbe(p, t => t.screen === SCREEN.play, "a click did not go on after the pause", 5000);
      await sleep(300);
      return "paused";
    }

    await step("a whole game by touch alone to Out of Space, the name typed through Keys", async () => {
      const context = await browser.createBrowserContext();
      const t = await openGame(context, probePlay, {touch : true});
      const args = await t.evaluate(() => Module.arguments);
      check(args.includes("--touch"), `the game started with ${JSON.stringify(args)}`);
      const touch = await touchSession(t);
      // The game's own instructions tell the gestures.
      await touch.tap(400, 255);  // Help & Tips
      await waitProbe(t, s => s.screen === SCREEN.help, "no help screen");
      check(!(await t.evaluate(() => document.getElementById("touch-help").hidden)),
            "the page's touch controls were not shown on the first touch");
      await t.evaluate(() => document.getElementById("touch-help-close").click());
      await sleep(900);
      await screenshot(t, "web-touch-help.png");
      await touch.tap(400, 560);  // Back
      await waitProbe(t, s => s.screen === SCREEN.mainMenu, "Back did not go back");
      await sleep(700);
      await touch.tap(400, 175);  // Play Game
      await waitProbe(t, s => s.screen === SCREEN.gameChoice, "no game choice");
      await sleep(700);
      await touch.tap(220, 255);  // Easy
      await waitProbe(t, s => s.screen === SCREEN.play && s.instructions, "no new game");
      await sleep(700);
      await touch.tap(640, 40);   // the instructions go
      await waitProbe(t, s => !s.instructions, "the instructions stay");
      const end = await playToEnd(t, (s, i) => touchMove(t, touch, s, i));
      check(/Out of Space/.test(end.s.overText), `the game ended with "${end.s.overText}"`);
      await enterName(t, async () => {
        await (await t.$("#keys")).tap();  // the page's Keys: the screen's keyboard
        check(await t.evaluate(() => document.activeElement.id === "typing"), "Keys did not bring up a keyboard");
        await t.keyboard.type("Finger");
        await sleep(300);
        await screenshot(t, "web-touch-name.png");
        await t.keyboard.press("Enter");
      });
      await touch.tap(350, 550);  // Share Scores
      await sleep(2500);
      const entries = await serverEntries(t, probed, "Finger");
      check(entries.length === 1 && entries[0].score === end.s.score, `the server holds ${JSON.stringify(entries)}`);
      await touch.detach();
      await context.close();
      return `${end.placements} placements, score ${end.s.score}; the name entered through Keys, shared by a tap ` +
             `(${entries[0].verified ? "verified" : "stored, not verified"})`;
    });

    await step("a drag by touch shows the formation above the finger", async () => {
      const context = await browser.createBrowserContext();
      const t = await openGame(context, probePlay, {touch : true});
      const touch = await touchSession(t);
      await touch.tap(400, 175);
      await waitProbe(t, s => s.screen === SCREEN.gameChoice, "no game choice");
      await sleep(700);
      await t.evaluate(() => document.getElementById("touch-help-close").click());
      await touch.tap(580, 265);  // Relaxed
      await waitProbe(t, s => s.screen === SCREEN.play && s.instructions, "no new game");
      await sleep(700);
      await touch.tap(780, 580);
      const s = await waitProbe(t, p => p.move && !p.instructions, "no formation came", 15000);
      const cdp = await t.target().createCDPSession();
      const [nx, ny] = NESTS[s.move.nest];
      const finger = (x, y) => ({x, y, id : 1, radiusX : 8, radiusY : 8, force : 1});
      await cdp.send("Input.dispatchTouchEvent", {type : "touchStart", touchPoints : [ finger(nx, ny) ]});
      for (let i = 1; i <= 6; i++) {
        await cdp.send("Input.dispatchTouchEvent",
                       {type : "touchMove", touchPoints : [ finger(nx + (560 - nx) * i / 6, ny + (420 - ny) * i / 6) ]});
        await sleep(40);
      }
      await sleep(400);
      await screenshot(t, "web-touch-drag.png");
      // The hand follows a point LIFT above the finger: the board under it.
      const inHand = await probe(t);
      check(inHand.hand, "the drag holds no formation");
      await cdp.send("Input.dispatchTouchEvent", {type : "touchEnd", touchPoints : []});
      await cdp.detach();
      await touch.detach();
      await context.close();
    });

    await step("the scores page links the browser game and watches a verified entry's replay", async () => {
      const context = await browser.createBrowserContext();
      const p = await context.newPage();
      await p.setViewport({width : 900, height : 700, deviceScaleFactor : 1});
      await p.goto(`${probed}/`, {waitUntil : "load"});
      const links = await p.evaluate(() => [...document.querySelectorAll("a")].map(a => [a.textContent, a.getAttribute("href")]));
      check(links.some(([t, h]) => t === "Play in your browser" && h === "/play/"), "no Play in your browser link");
      await p.screenshot({path : path.join(out, "web-scores-page.png"), fullPage : true});
      const watch = links.filter(([t]) => t === "Watch");
      // browser.sh stored one verified entry (Owl's) on this server.
      check(watch.length >= 1, "no Watch link beside a verified entry");
      check(/^\/play\/\?replay=\/replay\/[0-9]+\.rpl$/.test(watch[0][1]), `a Watch link to ${watch[0][1]}`);
      await p.setViewport({width : 800, height : 600, deviceScaleFactor : 1});
      await Promise.all([p.waitForNavigation({waitUntil : "load"}), p.click("a.watch")]);
      await p.waitForFunction("window.vantorReady !== undefined", {timeout : 30000});
      const first = await waitProbe(p, s => s.watching, "the replay is not being watched", 10000);
      await p.keyboard.press("Equal");  // faster
      await p.keyboard.press("Equal");
      await sleep(3000);
      const later = await probe(p);
      check(later.placed > first.placed || later.over, "the replay does not play on");
      await screenshot(p, "web-watching.png");
      await context.close();
      return `${watch.length} Watch links; the replay plays (${later.placed} placements seen)`;
    });

    await step("the browser's language is the game's, with its pictures", async () => {
      const context = await browser.createBrowserContext();
      const p = await openGame(context, probePlay, {
        beforeLoad : () => Object.defineProperty(Navigator.prototype, "language", {get : () => "de-DE"})});
      const s = await probe(p);
      check(s.lang === "de", `the game speaks "${s.lang}" for a browser in de-DE`);
      const env = await p.evaluate(() => ENV.LANG);
      check(env === "de_DE.UTF-8", `LANG is ${env}`);
      await screenshot(p, "web-german-menu.png");
      // The English menu's picture differs (its words and the footer's).
      const english = decodePng(fs.readFileSync(path.join(nativePictures, "menu.png")));
      const german = await screenshot(p, null);
      check(changedShare(english, german) > 0.005, "the German main menu looks like the English one");
      await context.close();
      return `navigator.language de-DE: LANG ${env}, the game in ${s.lang}`;
    });

    await step("a game saved from the game menu survives a reload", async () => {
      const context = await browser.createBrowserContext();
      const p = await openGame(context, probePlay);
      await startGame(p, [220, 255]);
      await click(p, 640, 40);
      await waitProbe(p, s => !s.instructions && s.move, "no formation came", 15000);
      for (let i = 0; i < 3; i++) {
        const s = await waitProbe(p, t => t.move, "no move", 10000);
        await mouseMove(p, s);
        await waitProbe(p, t => t.placed > s.placed, "not placed", 3000);
      }
      const before = await probe(p);
      await p.keyboard.press("Escape");
      await waitProbe(p, s => s.screen === SCREEN.gameMenu, "no game menu");
      await sleep(700);
      await click(p, 535, 211);  // Save
      await sleep(1500);
      const files = await p.evaluate(() => Module.vantorUserFiles());
      check(files.includes("/user/Yolkshaper/fruitback.dat"), `no saved game in ${files.join(", ")}`);
      await p.reload({waitUntil : "load"});
      await p.waitForFunction("window.vantorReady !== undefined", {timeout : 30000});
      await sleep(1200);
      await click(p, 400, 175);  // Play Game
      await waitProbe(p, s => s.screen === SCREEN.gameChoice, "no game choice");
      await sleep(700);
      await click(p, 400, 205);  // Continue Saved Game
      const after = await waitProbe(p, s => s.screen === SCREEN.play, "Continue Saved Game did not open the game");
      check(after.placed === before.placed && after.score === before.score,
            `continued at ${after.placed} placements and ${after.score} points, saved at ${before.placed} and ${before.score}`);
      await sleep(800);
      await screenshot(p, "web-continued.png");
      await context.close();
      return `continued at ${after.placed} placements, ${after.score} points`;
    });

    await step("replays that are missing, damaged or of another version: one line, then the main menu", async () => {
      const context = await browser.createBrowserContext();
      const said = [];
      for (const [what, address] of [["missing", "/replay/999999.rpl"], ["damaged", "/play/bad/damaged.rpl"],
                                     ["another version", "/play/bad/other-version.rpl"]]) {
        const w = await openGame(context, `${probePlay}?replay=${address}`);
        const s = await waitProbe(w, t => t.screen === SCREEN.mainMenu && !t.watching, "no main menu");
        const line = w.logs.find(l => l.includes("the replay cannot be watched"));
        check(line, `${what}: no line about the replay in: ${w.logs.join(" | ")}`);
        said.push(`${what}: "${line.replace(/^Yolkshaper: /, "")}"`);
        if (what === "damaged") await screenshot(w, "web-bad-replay.png");
        await w.close();
        void s;
      }
      await context.close();
      return said.join("; ");
    });

    await step("without IndexedDB the game plays on and says so once", async () => {
      const context = await browser.createBrowserContext();
      const p = await openGame(context, probePlay, {
        beforeLoad : () => Object.defineProperty(window, "indexedDB", {value : undefined, configurable : true})});
      const notice = await p.evaluate(() => document.getElementById("notice").textContent);
      check(/Nothing can be saved/.test(notice), `the notice says "${notice}"`);
      await startGame(p, [220, 255]);
      await click(p, 640, 40);
      const s = await waitProbe(p, t => t.move && !t.instructions, "no formation came", 15000);
      await mouseMove(p, s);
      await waitProbe(p, t => t.placed > s.placed, "not placed", 3000);
      const notices = p.logs.filter(l => /Nothing can be saved/.test(l)).length;
      check(notices === 1, `told ${notices} times`);
      await context.close();
    });
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive : true, force : true});
  }
  if (figures.work && figures.readyMs !== undefined) {
    console.log(`browser: figures: frame work (events, drawing, conversion, present) median ` +
                `${median(figures.work).toFixed(2)} ms, 90th percentile ${percentile(figures.work, 0.9).toFixed(2)} ms ` +
                `over ${figures.work.length} frames of a mouse game; frame interval median ${median(figures.gaps).toFixed(1)} ms, ` +
                `within 31 +- 1 ms: ${(100 * figures.gaps.filter(g => Math.abs(g - 31) <= 1).length / figures.gaps.length).toFixed(0)}%; ` +
                `runtime ready ${figures.readyMs.toFixed(0)} ms; first game downloaded ${(figures.downloadBytes / 1e6).toFixed(2)} MB`);
  }
  console.log(`browser: ${failures === 0 ? "all steps passed" : failures + " steps failed"}`);
  process.exit(failures === 0 ? 0 : 1);
})().catch(e => {
  console.log(`browser: FAILED: ${e.stack || e}`);
  process.exit(1);
});
