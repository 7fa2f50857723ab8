// Drives the request explorer of the real server program in headless Chromium.
//
//   node explorer.test.js PROGRAM [SCREENSHOT]
//
// PROGRAM is the built zolverastone; it is copied with a config.json into a
// temporary folder and started in server mode on a free port of 127.0.0.1.
// The browser is the system's Chromium found on PATH (no browser download).
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
let chromium;
try {
  ({ chromium } = require("playwright-core"));
} catch (e) {
  console.error("playwright-core is missing: run `npm ci` in " + __dirname);
  process.exit(1);
}

const program = process.argv[2] || process.env.ZV_PROGRAM;
const screenshot = process.argv[3] || process.env.ZV_SCREENSHOT || path.join(os.tmpdir(), "explorer.png");
const apiKey = "browser-test-key";

// Text that would run if any field of a request were written into the page
// without escaping.
const markup = "</code></pre></div>\"'><script>window.__ran = 1</script><img src=x onerror=\"window.__ran = 2\">";

function findOnPath(names) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  return null;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.once("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

async function waitForHealth(base, child) {
  for (let i = 0; i < 200; i++) {
    if (child.exitCode !== null) throw new Error("the server ended with status " + child.exitCode);
    try {
      const res = await fetch(base + "/api/v1/health");
      if (res.status === 200) return;
    } catch (e) {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("the server did not answer its health check");
}

let folder, server, browser, context, page, base;
const problems = []; // console errors, page errors, failed loads, dialogs

before(async () => {
  assert.ok(program && fs.existsSync(program), "usage: node explorer.test.js PROGRAM [SCREENSHOT]");
  const executablePath = findOnPath(["chromium", "chromium-browser"]);
  assert.ok(executablePath, "chromium is not on PATH");

  folder = fs.mkdtempSync(path.join(os.tmpdir(), "zv-explorer-"));
  fs.copyFileSync(program, path.join(folder, "zolverastone"));
  fs.chmodSync(path.join(folder, "zolverastone"), 0o755);
  fs.writeFileSync(path.join(folder, "config.json"), JSON.stringify({ authorized_keys: [apiKey] }));

  const port = await freePort();
  base = "http://127.0.0.1:" + port;
  const env = {};
  for (const [k, v] of Object.entries(process.env)) {
    if (!k.startsWith("ZV_") && !["S", "E", "V", "P"].includes(k)) env[k] = v;
  }
  server = spawn(path.join(folder, "zolverastone"), ["-s", "-p", String(port)], {
    cwd: folder,
    env,
    stdio: ["ignore", "ignore", "inherit"],
  });
  await waitForHealth(base, server);

  browser = await chromium.launch({ executablePath, headless: true });
  context = await browser.newContext({
    httpCredentials: { username: apiKey, password: "" },
    viewport: { width: 1400, height: 1000 },
  });
  page = await context.newPage();
  page.on("console", (msg) => {
    // The browser asks for /favicon.ico on its own; the program has none.
    if (msg.type() === "error" && !(msg.location().url || "").endsWith("/favicon.ico")) {
      problems.push("console: " + msg.text() + " at " + (msg.location().url || "?"));
    }
  });
  page.on("pageerror", (err) => problems.push("page error: " + err.message));
  page.on("dialog", (d) => {
    problems.push("dialog: " + d.message());
    d.dismiss();
  });
  page.on("response", (res) => {
    if (res.status() >= 400 && !res.url().endsWith("/favicon.ico")) problems.push(res.status() + " " + res.url());
  });
  page.on("requestfailed", (req) => problems.push("failed: " + req.url()));
  page.on("request", (req) => { if (process.env.ZV_DEBUG) console.log("#", req.method(), req.url(), (req.postData() || "").slice(0, 100)); });
});

after(async () => {
  if (browser) await browser.close();
  if (server && server.exitCode === null) server.kill("SIGTERM");
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

async function editorText() {
  return page.evaluate(() => ace.edit("editor").getValue());
}

async function setEditorText(text) {
  await page.evaluate((t) => ace.edit("editor").setValue(t, -1), text);
}

async function send() {
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("#test-request button[type=submit]")]);
  await page.waitForFunction(() => window.ace && document.querySelector("#editor.ace_editor"));
}

// What must hold on every view: nothing injected ran or was added.
async function assertPageIntact() {
  const state = await page.evaluate(() => ({
    ran: window.__ran,
    inline: Array.from(document.scripts).filter((s) => !s.src).length,
    foreign: Array.from(document.scripts).filter((s) => s.src && !s.src.startsWith(location.origin + "/static/")).length,
    pageScripts: Array.from(document.scripts).filter((s) => !s.src.includes("/static/ace/") || s.src.endsWith("/ace.js")).length,
    strayImages: Array.from(document.images).filter((i) => i.getAttribute("src") === "x").length,
    editors: document.querySelectorAll("#editor").length,
    forms: document.querySelectorAll("form").length,
  }));
  assert.equal(state.ran, undefined, "injected script ran");
  assert.equal(state.inline, 1);
  assert.equal(state.foreign, 0);
  assert.equal(state.pageScripts, 6); // Ace adds its mode and theme scripts itself
  assert.equal(state.strayImages, 0);
  assert.equal(state.editors, 1);
  assert.equal(state.forms, 1);
}

test("the page loads without errors, protected by the API key", async () => {
  const bare = await fetch(base + "/");
  assert.equal(bare.status, 401);
  assert.match(bare.headers.get("www-authenticate") || "", /^Basic realm=/);

  await page.goto(base + "/", { waitUntil: "load" });
  await page.waitForFunction(() => window.ace && document.querySelector("#editor.ace_editor"));
  assert.equal(await page.title(), "Zolverastone - API Explorer");
  assert.equal(await editorText(), "");
  assert.equal(await page.textContent(".card pre code"), "{}");
  assert.equal(await page.locator("text=Detected Media").count(), 0);
  const options = await page.$$eval("#example-select option", (os) => os.map((o) => o.label));
  assert.equal(options.length, 132);
  assert.equal(options[0], "-- Select Example --");
  assert.equal(options[1], "Batch Request - UPS, FedEx, USPS Rates");
  assert.equal(options[131], "USPS-eVS - Void");
  // The JSON mode's worker has had time to load.
  await page.waitForTimeout(500);
  await assertPageIntact();
  assert.deepEqual(problems, []);
});

test("choosing an example fills the editor and the form field", async () => {
  await page.selectOption("#example-select", { label: "UPS - Tracking" });
  const value = await page.$eval("#example-select", (s) => s.value);
  assert.match(value, /"carrier": "UPS"/);
  assert.match(value, /\n {2}"action": "Track"/);
  assert.equal(await editorText(), value);
  assert.equal(await page.$eval("#request", (f) => f.value), value);

  await page.selectOption("#example-select", { index: 0 });
  assert.equal(await editorText(), "");
  assert.equal(await page.$eval("#request", (f) => f.value), "");
});

const sent = '{"carrier": "nosuch-carrier", "action": "track", "params": {"tracking_number": "TN-BROWSER-1"}}';

test("sending a request shows its answer and a new history entry", async () => {
  await setEditorText(sent);
  assert.equal(await page.$eval("#request", (f) => f.value), sent);
  await send();
  const answer = await page.textContent(".card pre code");
  assert.match(answer, /"error_message": "Unsupported carrier"/);
  assert.match(answer, /"code": 500/);
  // The request comes back re-indented in the editor.
  assert.equal(await editorText(), JSON.stringify(JSON.parse(sent), null, 2));
  // The history's first panel is this request; it opens on a click.
  assert.equal(await page.locator("#collapse-0").isVisible(), false);
  await page.click("#heading-0 a");
  await page.waitForSelector("#collapse-0.in");
  const first = await page.textContent("#collapse-0 .panel-body pre code");
  assert.equal(first, sent);
  assert.match(await page.textContent("#collapse-0"), /Transactions/);
  await assertPageIntact();
  assert.deepEqual(problems, []);
});

test("reloading restores the last sent request", async () => {
  await page.goto(base + "/", { waitUntil: "load" });
  await page.waitForFunction(() => window.ace && document.querySelector("#editor.ace_editor"));
  // The text as it was in the editor when it was sent.
  assert.equal(await editorText(), sent);
  assert.equal(await page.$eval("#request", (f) => f.value), sent);
  const stored = await page.evaluate(() => window.localStorage.getItem("zolverastoneRequest"));
  assert.equal(stored, await editorText());
});

test("markup in every field of a request is shown, never run", async () => {
  const params = {};
  for (const key of ["tracking_number", "to_name", "ship_addr1", "username", "service", "image_type"]) {
    params[key] = markup;
  }
  params[markup] = markup;
  params.packages = [{ description: markup, reference_value: markup }];
  const evil = JSON.stringify({ carrier: markup, action: markup, params }, null, 2);
  await setEditorText(evil);
  await send();
  await assertPageIntact();
  assert.equal(await editorText(), evil);
  // A text that is not JSON at all is run and shown too.
  await setEditorText(markup);
  await send();
  await assertPageIntact();
  assert.equal(await editorText(), markup);
  // The history shows the JSON one as received (the browser sends line
  // breaks as CR LF) but for its credentials; the other never reached the engine's history, since it
  // does not decode.
  await page.goto(base + "/", { waitUntil: "load" });
  await page.waitForFunction(() => window.ace && document.querySelector("#editor.ace_editor"));
  await assertPageIntact();
  const shown = await page.textContent("#collapse-0 .panel-body pre code");
  // Credential values (here the user name) are masked in the history.
  const masked = JSON.stringify({ carrier: markup, action: markup, params: { ...params, username: "****" } }, null, 2);
  assert.equal(shown.replace(/\r\n/g, "\n"), masked);
  assert.equal(await page.textContent("#collapse-1 .panel-body pre code"), sent);
  assert.deepEqual(problems, []);
});

test("a request posted from another site is refused", async () => {
  const res = await fetch(base + "/", {
    method: "POST",
    headers: {
      Authorization: "Basic " + Buffer.from(apiKey + ":").toString("base64"),
      Origin: "http://attacker.example",
      "Content-Type": "application/x-www-form-urlencoded",
    },
    body: "request=" + encodeURIComponent(sent),
  });
  assert.equal(res.status, 403);
});

test("screenshot", async () => {
  await page.goto(base + "/", { waitUntil: "load" });
  await page.waitForFunction(() => window.ace && document.querySelector("#editor.ace_editor"));
  await page.selectOption("#example-select", { label: "FedEx - Rates Negotiated" });
  await page.click("#heading-0 a");
  await page.waitForSelector("#collapse-0.in");
  await page.waitForTimeout(300);
  fs.mkdirSync(path.dirname(screenshot), { recursive: true });
  await page.screenshot({ path: screenshot, fullPage: true });
  assert.ok(fs.statSync(screenshot).size > 10000);
  assert.deepEqual(problems, []);
});
