// Several agents editing one open project at once, each a real client of the
// official MCP SDK against the real app (offscreen, so every edit is played
// by a show). Three scenes, one per run:
//
//   pair   Agent A's edits are played while agent B (over HTTP) and agent C
//          (through the program's stdio bridge) call every tool that changes
//          the project, the library or the history. Afterwards each of their
//          changes is in the project, the ones that show are in get_frame and
//          in an export, and undoing step by step takes the changes back in
//          the reverse order of their answers.
//   crowd  Eight agents add solids and markers for a bounded time: every
//          change that was answered is there, ids are unique, and every clip
//          lies inside the timeline.
//   title  Agent A adds a title of a megabyte of text; agent B's edit, asked
//          for while that title's show plays, is answered within 5 s, and
//          agent C (through the bridge), waiting its turn, hears of its wait
//          before its answer.
//   clash  Nine agents (three through the bridge) make conflicting edits on
//          one clip and what is cut from it, in a repeatable random order
//          (moves, trims, blades, removals, changes, undo and redo, sequence
//          settings, an import, exports), while two more peers drop their connections
//          mid-call or never read their answers. Every call is answered, the
//          app lives on, and the cut stays whole: every clip has a place and a
//          length, no two clips on one track overlap, and every link names a
//          clip that is there.
//
// Usage: node concurrent_agents.mjs <sdk folder> <quillframe> <pair|crowd|title|clash>
// Exits 77 (skipped) without the SDK or ffmpeg. To hunt a rare failure by
// hand: QF_AGENTS_SEED gives the clash another seed, QF_AGENTS_MAGIC=1 adds an
// agent to it that asks for a Local Magic run and plays and stops the cut
// meanwhile, and QF_AGENTS_APP_LOG names a file that keeps the app's whole
// stderr. A failure is told first, a line each, then the app's last words.
import { execFileSync } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';

import { requireSdk } from '../sdk/sdk_present.mjs';
import { Skip, sessionFolder, startApp } from './app_session.mjs';

const [sdkDir, quillframe, scene] = process.argv.slice(2);
requireSdk(sdkDir);
const require = createRequire(path.join(sdkDir, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

function skip(reason) {
  console.log('SKIP: ' + reason);
  process.exit(77);
}
for (const tool of ['ffmpeg', 'ffprobe']) {
  try {
    execFileSync(tool, ['-version'], { stdio: 'ignore' });
  } catch {
    skip(`${tool} is not installed`);
  }
}
if (!['pair', 'crowd', 'title', 'clash'].includes(scene)) {
  console.error('scene is pair, crowd, title or clash');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const folder = sessionFolder(`qf-agents-${scene}-`);
const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// A 2 s clip of one colour with a tone.
function clip(name, colour, tone) {
  const file = path.join(folder.root, name);
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `color=c=${colour}:size=320x180:rate=25:duration=2`,
    '-f', 'lavfi', '-i', `sine=frequency=${tone}:duration=2:sample_rate=48000`,
    '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac', '-shortest', file]);
  return file;
}

const clients = [];
// An agent: its name and `call(tool, args)`, which answers with the reply's
// JSON (or text) and the time the answer came, and fails on an error result.
async function agent(name, over) {
  const client = new Client({ name, version: '1.0.0' });
  const transport = over === 'stdio'
    ? new StdioClientTransport({ command: quillframe, args: ['--mcp', '--from', name], env: app.env })
    : new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${app.port}/mcp`));
  await client.connect(transport);
  clients.push(client);
  // A call that fails to arrive or is never answered names who asked what.
  const raw = async (tool, args = {}, options = {}) => {
    const asked = Date.now();
    try {
      const result = await client.callTool({ name: tool, arguments: args }, undefined, { timeout: 120000, ...options });
      return { result, at: Date.now() };
    } catch (error) {
      throw new Error(`${name} (${over}): ${tool} ${JSON.stringify(args).slice(0, 200)} asked at ` +
                      `${new Date(asked).toISOString()}: ${error?.message ?? error}`, { cause: error });
    }
  };
  const call = async (tool, args = {}, options = {}) => {
    const { result, at } = await raw(tool, args, options);
    const said = result.content.at(-1)?.text ?? '';
    if (result.isError) throw new Error(`${name}: ${tool} ${JSON.stringify(args).slice(0, 200)} failed: ${said}`);
    let value = said;
    try {
      value = JSON.parse(said);
    } catch {}
    return { value, at, items: result.content };
  };
  return { name, call, raw };
}

const byId = (project, id) => project.clips.find((c) => c.id === id);
async function project(who) {
  return (await who.call('get_project')).value;
}

// The colour at the centre of a picture: PNG bytes, or a movie at a time.
function centreOf(args, input) {
  const out = execFileSync('ffmpeg', ['-v', 'error', ...args, '-frames:v', '1', '-vf', 'crop=2:2:iw/2:ih/2',
    '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1'], input ? { input } : {});
  return [...out].slice(0, 3);
}
const pngCentre = (bytes) => centreOf(['-i', 'pipe:0'], bytes);
const movieCentre = (file, at) => centreOf(['-ss', String(at), '-i', file]);
// The first clip id of a reply: a list of clip views, or an "added" object.
const firstId = (reply) => (Array.isArray(reply) ? reply[0]?.id : reply?.added?.id ?? reply?.added?.[0]?.id);
const near = (rgb, want) => rgb.every((v, i) => Math.abs(v - want[i]) <= 40);

// ---- pair -----------------------------------------------------------------------------------

async function pair() {
  const red = clip('Red.mp4', 'red', 440), blue = clip('Blue.mp4', 'blue', 660), extra = clip('Extra.mp4', 'yellow', 550);
  const A = await agent('Agent A', 'http');
  const B = await agent('Agent B', 'http');
  const C = await agent('Agent C', 'stdio');

  // A lays out the cut the others work on, one edit at a time.
  await A.call('set_sequence', { width: 320, height: 180 });
  const imported = (await A.call('import_media', { paths: [red, blue] })).value.imported;
  const asset = (name) => imported.find((a) => a.name === name).id;
  const place = async (name, start) => {
    const added = (await A.call('add_clip', { asset_id: asset(name), start, duration: 2, track: 'V1' })).value.added;
    return { video: added.find((c) => c.track === 'V1').id, sound: added.find((c) => c.track.startsWith('A'))?.id };
  };
  const r1 = await place('Red', 0), b1 = await place('Blue', 3), r2 = await place('Red', 6), b2 = await place('Blue', 9);
  const r3 = await place('Red', 12), b3 = await place('Blue', 18), r4 = await place('Red', 21), b4 = await place('Blue', 24);
  const r5 = await place('Red', 27), b5 = await place('Blue', 30), r6 = await place('Red', 33), b6 = await place('Blue', 35);
  const s1 = firstId((await A.call('add_solid', { color: '#FF00FF', start: 15, duration: 2, track: 'V1' })).value);
  const t1 = (await A.call('add_title', { text: 'Setup', start: 38, duration: 2, track: 'V2' })).value.added.id;
  const m1 = (await A.call('set_marker', { time: 1, name: 'Old' })).value.id;
  const videoTracks = (await project(A)).tracks.filter((t) => t.kind === 'video').length;

  // What B and C ask for (who asks which is settled below), and how each
  // change shows in the project. Each is one undo step, except where `step`
  // is false.
  const asked = [
    { tool: 'add_clip', args: { asset_id: asset('Blue'), start: 47, duration: 2, track: 'V1' },
      there: (p, r) => !!byId(p, r.added[0].id) },
    { tool: 'add_title', args: { text: 'From C', start: 46, duration: 1, track: 'V2' },
      there: (p, r) => byId(p, r.added.id)?.text === 'From C' },
    { tool: 'add_solid', args: { color: '#00FF00', start: 50, duration: 2, track: 'V1' },
      there: (p, r) => byId(p, firstId(r))?.color === '#00FF00', green: true },
    { tool: 'move_clip', args: { clip_id: b1.video, start: 3.5 }, there: (p) => byId(p, b1.video)?.start === 3.5 },
    { tool: 'trim_clip', args: { clip_id: r1.video, end: 1.5 }, there: (p) => byId(p, r1.video)?.end === 1.5 },
    { tool: 'set_speed', args: { clip_id: r2.video, speed: 2 }, there: (p) => byId(p, r2.video)?.speed === 2 },
    { tool: 'set_speed_ramp', args: { clip_id: r5.video, speed: 2, from: 0.5, to: 1.5 },
      there: (p) => !!byId(p, r5.video)?.speed_ramp },
    { tool: 'split_clip', args: { clip_id: r3.video, at: 13 }, there: (p, r) => !!byId(p, r.right[0].id) },
    { tool: 'delete_clips', args: { clip_ids: [b3.video] }, there: (p) => !byId(p, b3.video) },
    { tool: 'set_grade', args: { clip_ids: [r4.video], exposure: 1 }, there: (p) => byId(p, r4.video)?.grade?.exposure === 1 },
    { tool: 'set_audio', args: { clip_id: r1.sound, gain_db: -6 }, there: (p) => byId(p, r1.sound)?.gain_db === -6 },
    { tool: 'set_transition', args: { clip_id: b6.video, kind: 'dissolve', duration: 0.5 },
      there: (p) => byId(p, b6.video)?.transition_in?.kind === 'dissolve' },
    { tool: 'add_track', args: { kind: 'video' },
      there: (p) => p.tracks.filter((t) => t.kind === 'video').length === videoTracks + 1 },
    { tool: 'set_sequence', args: { fps: 24 }, there: (p) => p.sequence.fps === 24 },
    { tool: 'set_marker', args: { time: 2, name: 'B mark' }, there: (p) => p.markers.some((m) => m.name === 'B mark') },
    { tool: 'delete_markers', args: { marker_ids: [m1] }, there: (p) => !p.markers.some((m) => m.id === m1) },
    { tool: 'set_in_out', args: { in: 0.5, out: 50 }, there: (p) => p.in_out?.in === 0.5 && p.in_out?.out === 50 },
    { tool: 'set_effects', args: { clip_id: r4.video, levels: { black: 20 } },
      there: (p) => !!byId(p, r4.video)?.levels },
    { tool: 'set_transform', args: { clip_id: b4.video, scale: 1.5 }, there: (p) => byId(p, b4.video)?.transform?.scale === 1.5 },
    { tool: 'set_title_style', args: { clip_id: t1, size: 80 }, there: (p) => byId(p, t1)?.style?.size === 80 },
    { tool: 'freeze_frame', args: { clip_id: b4.video, at: 25, seconds: 1 },
      there: (p, r) => byId(p, firstId(r))?.freeze_frame === true },
    { tool: 'reverse_clip', args: { clip_id: r4.video }, there: (p) => byId(p, r4.video)?.reversed === true },
    { tool: 'detach_audio', args: { clip_id: r5.video }, there: (p) => byId(p, r5.video) && !byId(p, r5.video).linked_to },
    { tool: 'duplicate_clip', args: { clip_id: b5.video, start: 56 },
      there: (p, r) => !!byId(p, firstId(r)) },
    { tool: 'set_track', args: { track: 'A1', muted: true }, there: (p) => p.tracks.find((t) => t.name === 'A1')?.muted === true },
    { tool: 'set_solid_color', args: { clip_id: s1, color: '#00FFFF' }, there: (p) => byId(p, s1)?.color === '#00FFFF', cyan: true },
    // An import takes no turn: it answers when its file is in, under a show or not.
    { tool: 'import_media', args: { paths: [extra] }, step: false, queued: false,
      there: (p, r) => r.imported.length === 1 && r.failed === 0 },
    // The newest step back and forth: nothing changes in the end.
    { tool: 'history', args: { action: 'undo' }, step: false, there: () => true },
    { tool: 'history', args: { action: 'redo' }, step: false, there: () => true },
  ];

  // Rounds: A's long title plays while B and C ask, a tenth of a second
  // apart. What was not asked by the time A's title is answered waits for
  // the next round, so every call is asked while a show plays however slow
  // the machine is. The bridge carries one request at a time, so C asks at
  // most once a round. The undo and the redo go last and together: the redo
  // is asked once the undo is answered, before anything else can come
  // between them.
  const perRound = 10;
  asked.forEach((entry, i) => { entry.who = i % perRound === 1 ? C : B; });
  const steps = [];
  const toAsk = [...asked];
  let rounds = 0;
  for (let round = 0; toAsk.length > 0; round++, rounds++) {
    if (round >= 30) throw new Error(`after ${round} rounds ${toAsk.length} calls were still not asked during a show`);
    const words = `Round ${round} `.padEnd(400, 'long words for a long show ');
    const start = 60 + 2 * round;
    let titleAt = null;
    const title = A.call('add_title', { text: words, start, duration: 1.5, track: 'V2' }).then((r) => {
      titleAt = r.at;
      return r;
    });
    const showFrom = Date.now();
    // The title is on the timeline once its show has begun.
    while (!(await project(B)).clips.some((c) => c.track === 'V2' && Math.abs(c.start - start) < 0.01)) {
      if (titleAt !== null) break;
      if (Date.now() - showFrom > 60000) throw new Error(`A's title of round ${round} never showed`);
      await sleep(20);
    }
    const batch = [];
    const pending = [];
    let cAsked = false;
    const ask = (entry) => {
      entry.sent = Date.now();
      toAsk.splice(toAsk.indexOf(entry), 1);
      batch.push(entry);
      const answered = entry.who.call(entry.tool, entry.args).then(({ value, at }) => {
        entry.answer = value;
        entry.at = at;
      });
      // Its failure is reported by the wait for the whole round below.
      answered.catch(() => {});
      pending.push(answered);
      return answered;
    };
    for (const entry of [...toAsk]) {
      if (titleAt !== null || batch.length >= perRound) break;
      if (entry.who === C && cAsked) continue;
      if (entry.who === C) cAsked = true;
      if (entry.tool === 'history' && entry.args.action === 'redo') continue;
      const answered = ask(entry);
      if (entry.tool === 'history' && entry.args.action === 'undo') {
        const redo = toAsk.find((e) => e.tool === 'history' && e.args.action === 'redo');
        await answered;
        ask(redo);
        redo.afterUndo = true;
        break;
      }
      await sleep(100);
    }
    const { at: answeredAt } = await title;
    await Promise.all(pending);
    steps.push({ what: `A's title of round ${round}`, at: answeredAt, there: (p) => p.clips.some((c) => c.text === words) });
    for (const entry of batch) {
      if (!entry.afterUndo)
        check(entry.sent < answeredAt, `${entry.who.name}'s ${entry.tool} was asked for while A's show played`);
      if (entry.queued === false) continue;
      check(entry.at >= answeredAt, `${entry.who.name}'s ${entry.tool} was answered after A's title`);
      if (entry.step !== false)
        steps.push({ what: `${entry.who.name}'s ${entry.tool}`, at: entry.at, there: (p) => entry.there(p, entry.answer) });
    }
  }
  console.log(`pair: ${asked.length} calls asked during ${rounds} of A's shows`);

  // Everything answered is in the project.
  const final = await project(A);
  for (const entry of asked)
    check(entry.there(final, entry.answer), `${entry.who.name}'s ${entry.tool} is in the project: ${JSON.stringify(entry.answer).slice(0, 300)}`);
  const library = (await A.call('list_media')).value;
  check(JSON.stringify(library).includes('Extra'), 'the import made during a show is in the library');

  // The changes that show: in a picture of the cut and in an export.
  const green = byId(final, firstId(asked.find((e) => e.green).answer));
  const cyan = byId(final, s1);
  const clear = (t) => !final.clips.some((c) => c.track !== 'V1' && !c.track.startsWith('A') && c.start <= t && t < c.end);
  const at = (c) => [c.start + 0.25, c.start + 0.75, c.start + 1.25].find(clear);
  const looks = [[green, [0, 255, 0]], [cyan, [0, 255, 255]]];
  for (const [c, want] of looks) {
    const t = at(c);
    check(t !== undefined, `a time where ${c.color} shows alone`);
    const frame = await A.call('get_frame', { time: t });
    const png = Buffer.from(frame.items.find((i) => i.type === 'image').data, 'base64');
    check(near(pngCentre(png), want), `get_frame at ${t} shows ${c.color}: ${pngCentre(png)}`);
  }
  const exported = (await B.call('export', { name: 'Pair', wait: true })).value;
  check(exported.status === 'done' && existsSync(exported.file) && statSync(exported.file).size > 0, 'export: ' + JSON.stringify(exported));
  if (exported.status === 'done') {
    for (const [c, want] of looks) {
      const t = at(c);
      check(near(movieCentre(exported.file, t), want), `the export at ${t} shows ${c.color}: ${movieCentre(exported.file, t)}`);
    }
  }

  // The undo history holds the steps in the order they were answered: each
  // undo takes back exactly one of them, the newest answered first. Answers
  // less than a tenth of a second apart (turns served one after another with
  // no show between them) may reach this client in either order.
  const left = [...steps];
  const takenBack = [];
  for (let n = 1; left.length > 0; n++) {
    const before = await project(A);
    const early = left.filter((s) => !s.there(before));
    check(early.length === 0, `before undo ${n}, already gone: ${early.map((s) => s.what).join(', ')}`);
    await A.call('history', { action: 'undo' });
    const after = await project(A);
    const gone = left.filter((s) => !s.there(after));
    if (!check(gone.length === 1, `undo ${n} took back one step: ${gone.map((s) => s.what).join(', ') || 'none'}`)) break;
    takenBack.push(gone[0]);
    left.splice(left.indexOf(gone[0]), 1);
  }
  for (let i = 1; i < takenBack.length; i++) {
    const [newer, older] = [takenBack[i - 1], takenBack[i]];
    check(older.at <= newer.at + 100,
      `${older.what} (answered at ${older.at}) was undone after ${newer.what} (answered at ${newer.at})`);
  }
}

// ---- crowd ----------------------------------------------------------------------------------

async function crowd() {
  const agents = [];
  for (let i = 0; i < 8; i++) agents.push(await agent(`Agent ${i}`, 'http'));
  await agents[0].call('set_sequence', { width: 320, height: 180 });
  const until = Date.now() + 15000;
  const solids = [], markers = [];
  await Promise.all(agents.map(async (a, k) => {
    for (let n = 0; Date.now() < until; n++) {
      if (n % 2 === 0) {
        const start = k * 200 + n * 3;
        const { value } = await a.call('add_solid', { color: '#336699', start, duration: 2, track: 'V1' });
        solids.push({ id: firstId(value), start, who: a.name });
      } else {
        const name = `${a.name} mark ${n}`;
        const { value } = await a.call('set_marker', { time: k * 200 + n * 3, name });
        markers.push({ id: value.id, name });
      }
    }
  }));
  const p = await project(agents[0]);
  const ids = p.clips.map((c) => c.id);
  check(new Set(ids).size === ids.length, 'clip ids are unique');
  check(new Set(p.markers.map((m) => m.id)).size === p.markers.length, 'marker ids are unique');
  for (const s of solids) {
    const c = byId(p, s.id);
    check(c && Math.abs(c.start - s.start) < 0.05, `${s.who}'s solid at ${s.start} is there: ${JSON.stringify(c)}`);
  }
  for (const m of markers) check(p.markers.some((x) => x.id === m.id && x.name === m.name), `${m.name} is there`);
  for (const c of p.clips)
    check(c.start >= 0 && c.end <= p.sequence.duration + 0.001, `${c.id} lies inside the timeline: ${c.start}–${c.end}`);
  check(solids.length >= 8 && markers.length >= 8, `every agent got edits in: ${solids.length} solids, ${markers.length} markers`);
  console.log(`crowd: ${solids.length} solids and ${markers.length} markers from 8 agents in 15 s`);
}

// ---- title ----------------------------------------------------------------------------------

async function title() {
  const A = await agent('Agent A', 'http');
  const B = await agent('Agent B', 'http');
  const C = await agent('Agent C', 'stdio');
  await A.call('set_sequence', { width: 320, height: 180 });
  const words = 'w'.repeat(1 << 20);
  const long = A.call('add_title', { text: words, start: 0, duration: 3, track: 'V2' });
  const from = Date.now();
  // The title's clip is on V2 once its show has begun (its words still being typed).
  while (!(await project(B)).clips.some((c) => c.kind === 'text' && c.track === 'V2')) {
    if (Date.now() - from > 60000) throw new Error('the title never showed');
    await sleep(20);
  }
  const shown = Date.now();
  // C, through the bridge, asks to be told how its wait goes: it hears of it
  // line by line, and then gets its answer.
  let told = 0;
  const solid = C.call('add_solid', { color: '#00FF00', start: 4, duration: 1, track: 'V1' },
    { onprogress: () => told++ });
  const { value: marker, at } = await B.call('set_marker', { time: 1, name: 'While the title played' });
  check(at - shown <= 5000, `B's edit was answered ${at - shown} ms after the title's show began`);
  await long;
  const { value: green } = await solid;
  check(told > 0, 'C was told of its wait');
  const p = await project(B);
  check(p.clips.some((c) => c.id === firstId(green) && c.color === '#00FF00'), 'C\'s solid is there');
  const t = p.clips.find((c) => c.kind === 'text');
  check(t?.text?.length === words.length, `the whole megabyte landed: ${t?.text?.length}`);
  check(p.markers.some((m) => m.id === marker.id), 'B\'s marker is there');
  console.log(`title: B's edit answered ${at - shown} ms after the megabyte title's show began`);
}

// ---- clash ----------------------------------------------------------------------------------

async function clash() {
  const red = clip('Red.mp4', 'red', 440), blue = clip('Blue.mp4', 'blue', 660), extra = clip('Extra.mp4', 'yellow', 550);
  const A = await agent('Agent A', 'http');
  await A.call('set_sequence', { width: 320, height: 180 });
  const imported = (await A.call('import_media', { paths: [red, blue] })).value.imported;
  for (let i = 0; i < 3; i++) await A.call('add_clip', { asset_id: imported[i % 2].id, start: i * 2, track: 'V1' });
  // The clip everyone fights over, and whatever its edits leave of it.
  let ids = (await project(A)).clips.map((c) => c.id);
  let seed = Number(process.env.QF_AGENTS_SEED ?? 35);
  console.log(`clash: seed ${seed}`);
  const rand = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const target = () => (rand() < 0.7 ? ids[0] : pick(ids));
  const t = (most) => Math.round(rand() * most * 10) / 10;
  const asks = [
    () => ['move_clip', { clip_id: target(), start: t(8) }],
    () => ['move_clip', { clip_id: target(), start: t(6), track: pick(['V1', 'V2', 'A1']) }],
    () => ['trim_clip', { clip_id: target(), start: t(4) }],
    () => ['trim_clip', { clip_id: target(), end: t(8) }],
    () => ['split_clip', { clip_id: target(), at: t(6) }],
    () => ['delete_clips', { clip_ids: [target()], ripple: rand() < 0.5 }],
    () => ['set_speed', { clip_id: target(), speed: pick([0.5, 2, 1]) }],
    () => ['set_grade', { clip_ids: [target()], exposure: 0.5 }],
    () => ['set_transition', { clip_id: target(), kind: pick(['dissolve', 'none']) }],
    () => ['freeze_frame', { clip_id: target() }],
    () => ['reverse_clip', { clip_id: target() }],
    () => ['detach_audio', { clip_id: target() }],
    () => ['duplicate_clip', { clip_id: target() }],
    () => ['history', { action: pick(['undo', 'redo']) }],
    () => ['set_sequence', { fps: pick([24, 25]) }],
    () => ['add_track', { kind: pick(['video', 'audio']) }],
    () => ['import_media', { paths: [extra] }],
    () => ['export', { name: `Clash ${Math.floor(rand() * 1e6)}` }],
    () => ['get_frame', { time: t(6) }],
  ];
  const agents = [];
  for (let i = 0; i < 9; i++) agents.push(await agent(`Clash ${i}`, i % 3 === 2 ? 'stdio' : 'http'));
  // Peers that go away mid-call or never read what they asked for.
  let storming = true;
  const peer = async () => {
    for (let k = 0; k < 15 && storming; k++) {
      const [tool, args] = pick(asks)();
      const body = JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'tools/call', params: { name: tool, arguments: args } });
      const how = pick(['drop', 'hang up', 'never read']);
      await new Promise((resolve) => {
        const socket = net.connect(app.port, '127.0.0.1', () => {
          socket.write(`POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n` +
                       `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
          if (how === 'drop') setTimeout(() => socket.destroy(), Math.floor(rand() * 50));
          if (how === 'hang up') socket.end();
          if (how === 'never read') {
            socket.pause();
            setTimeout(() => socket.destroy(), 2000);
          }
        });
        // The answer is read (and dropped) unless the peer is one that never reads.
        if (how !== 'never read') socket.on('data', () => {});
        socket.on('error', resolve);
        socket.on('close', resolve);
      });
    }
  };
  const peers = [peer(), peer()];
  // Local Magic rebuilding the cut while the others fight over it, and the
  // cut played and stopped as a person would.
  const magic = async () => {
    if (process.env.QF_AGENTS_MAGIC !== '1') return;
    const M = await agent('Magic', 'http');
    const said = [];
    for (let k = 0; k < 3 && storming; k++) {
      const { result } = await M.raw('auto_edit', {});
      check(Array.isArray(result.content), `Magic's auto_edit was answered: ${JSON.stringify(result).slice(0, 200)}`);
      said.push(result.isError ? 'refused: ' + (result.content?.at(-1)?.text ?? '').slice(0, 80) : 'made a cut');
      for (const action of ['play', 'pause']) await M.raw('playback', { action });
    }
    console.log(`clash: Magic's auto_edit ${said.join('; ')}`);
  };
  const magician = magic();
  magician.catch(() => {});  // awaited below, after the storm
  let answered = 0;
  const rounds = 12;
  const storm = Promise.all(agents.map(async (a) => {
    for (let n = 0; n < rounds; n++) {
      const [tool, args] = pick(asks)();
      // A tool error (the clip was cut away meanwhile, nothing to undo) is an
      // answer too; a call that is never answered fails the scene.
      const { result } = await a.raw(tool, args);
      check(Array.isArray(result.content), `${a.name}'s ${tool} was answered: ${JSON.stringify(result).slice(0, 200)}`);
      answered++;
      if (rand() < 0.3) ids = (await project(a)).clips.map((c) => c.id);
      if (ids.length === 0) break;
    }
  }));
  try {
    await storm;
  } catch (error) {
    // Whether the app is stuck or only that answer went astray.
    const probe = await A.raw('get_project', {}, { timeout: 10000 }).then(() => 'it answers get_project',
      (e) => `get_project fails too: ${e.message.slice(0, 120)}`);
    throw new Error(`${error.message} (${answered} calls answered before; ${probe})`, { cause: error });
  }
  storming = false;
  await Promise.all([...peers, magician]);
  check(app.ended() === null, `the app is still running: it ended with ${app.ended()}`);
  const p = await project(A);
  // A clip as a failure names it: enough to tell which edit could have left it so.
  const told = (c) => `${c.id} (${c.start}–${c.end} ${c.kind}${c.speed && c.speed !== 1 ? ' ×' + c.speed : ''}` +
    `${c.reversed ? ' reversed' : ''}${c.linked_to ? ' linked to ' + c.linked_to.slice(0, 8) : ''})`;
  const onTrack = {};
  for (const c of p.clips) {
    check(c.start >= 0 && c.end > c.start, `${told(c)} has a place and a length`);
    (onTrack[c.track] ??= []).push(c);
    // A ripple closes the gap on the deleted clip's own track only, so linked
    // clips may end up apart; the partner they name is still there.
    if (c.linked_to) check(!!byId(p, c.linked_to), `${c.id} is linked to ${c.linked_to}, which is in the project`);
  }
  for (const [track, clips] of Object.entries(onTrack)) {
    clips.sort((x, y) => x.start - y.start);
    for (let i = 1; i < clips.length; i++)
      check(clips[i].start >= clips[i - 1].end - 0.001, `${track}: ${told(clips[i - 1])} and ${told(clips[i])} overlap`);
  }
  console.log(`clash: ${answered} calls of 9 agents answered; ${p.clips.length} clips left`);
}

// ---- run ------------------------------------------------------------------------------------

let app = null;
let skipped = null;
try {
  app = await startApp(quillframe, folder.env, { logFile: process.env.QF_AGENTS_APP_LOG });
  await { pair, crowd, title, clash }[scene]();
} catch (error) {
  if (error instanceof Skip) skipped = error.message;
  else failures.push(String(error?.stack ?? error));
} finally {
  // A call the app died under fails with the transport's error; how it died says more.
  if (app && app.ended() !== null) failures.unshift(`the app ended with ${app.ended()} during the scene`);
  for (const c of clients) await c.close().catch(() => {});
  if (app) await app.stop();
  folder.remove();
}
if (skipped !== null && failures.length === 0) skip(skipped);
if (failures.length) {
  // What failed comes first, a short line each, then the app's last lines:
  // a log that keeps only its end still holds the summary after them.
  const short = (f) => (f.length > 300 ? f.slice(0, 300) + '…' : f).replaceAll('\n', ' | ');
  for (const f of failures.slice(0, 20)) console.error('FAIL: ' + short(f));
  if (failures.length > 20) console.error(`FAIL: … and ${failures.length - 20} more`);
  if (app) {
    const said = app.log().trimEnd().split('\n').slice(-30);
    console.error(`The app's last ${said.length} lines of stderr:\n` + said.map((l) => '  ' + l.slice(0, 300)).join('\n'));
  }
  console.error(`FAIL ${scene}: ${failures.length} problem(s); the first: ${short(failures[0])}`);
  process.exit(1);
}
console.log(`OK ${scene}`);
