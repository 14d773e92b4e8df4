// The official MCP TypeScript SDK client against the real tool set over HTTP:
// every input schema compiles as JSON Schema, and each read tool answers on a
// real project as agents are told it does.
// Usage: node tools_client.mjs <sdk folder> <tools server>
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';

import { requireSdk } from '../sdk/sdk_present.mjs';

const [sdkDir, serverPath] = process.argv.slice(2);
requireSdk(sdkDir);
const require = createRequire(path.join(sdkDir, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');
const Ajv = require('ajv').default ?? require('ajv');

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
}
function same(actual, expected, what) {
  check(JSON.stringify(actual) === JSON.stringify(expected), `${what}: ${JSON.stringify(actual)} != ${JSON.stringify(expected)}`);
}

const server = spawn(serverPath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const port = await new Promise((resolve, reject) => {
  readline.createInterface({ input: server.stdout }).once('line', (line) => resolve(Number(line.trim())));
  server.once('exit', (code) => reject(new Error(`the tools server ended (${code})`)));
});

async function call(client, name, args = {}) {
  return client.callTool({ name, arguments: args }, undefined, { timeout: 100000 });
}
async function json(client, name, args = {}) {
  const result = await call(client, name, args);
  if (result.isError) throw new Error(`${name} failed: ${result.content[0].text}`);
  return JSON.parse(result.content.at(-1).text);
}

try {
  const client = new Client({ name: 'tools-test-client', version: '1.0.0' });
  await client.connect(new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`)));

  // The catalogue: 44 tools, each schema valid JSON Schema (draft 7 and 2019-09 alike).
  const { tools } = await client.listTools();
  same(tools.length, 44, 'tool count');
  const ajv = new Ajv({ strict: true, allErrors: true });
  for (const tool of tools) {
    check(ajv.validateSchema(tool.inputSchema), `${tool.name} schema: ${ajv.errorsText(ajv.errors)}`);
    try {
      ajv.compile(tool.inputSchema);
    } catch (error) {
      failures.push(`${tool.name} schema does not compile: ${error.message}`);
    }
    same(Object.keys(tool).sort(), ['annotations', 'description', 'inputSchema', 'name', 'title'], `${tool.name} keys`);
  }
  const readOnly = tools.filter((t) => t.annotations.readOnlyHint).map((t) => t.name);
  same(readOnly, ['get_project', 'list_media', 'analyze_media', 'get_transcript', 'look_at_media', 'get_frame',
    'list_looks', 'export_status', 'search_media'], 'read-only tools');
  // A schema accepts what agents send and refuses the wrong type.
  const getTranscript = ajv.compile(tools.find((t) => t.name === 'get_transcript').inputSchema);
  check(getTranscript({ asset_id: 'x', words: true }) && !getTranscript({ words: true }), 'get_transcript schema checks');

  // The project.
  const project = await json(client, 'get_project');
  same(Object.keys(project).sort(), ['captions', 'clips', 'in_out', 'markers', 'name', 'playhead', 'sequence', 'tracks'], 'project keys');
  same(project.name, 'Untitled', 'title');
  same(project.playhead, 1, 'playhead');
  same(project.sequence, { duration: 4, fps: 30, hdr: false, height: 1080, width: 1920 }, 'sequence');
  same(project.tracks.map((t) => t.name), ['V2', 'V1', 'A1', 'A2'], 'track order');
  same(project.clips.map((c) => `${c.track} ${c.kind}`), ['A1 audio', 'V1 video', 'V2 text'], 'clip order');
  const [sound, video, title] = project.clips;
  same(video.linked_to, sound.id, 'link');
  check(/^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$/.test(video.id), 'upper-case ids');
  same(title.text, 'Summer/Days', 'a slash survives the escaped form');
  same(title.style.color, '#FFFFFF', 'title colour');
  same(project.in_out, { in: 0, out: 3 }, 'range');
  same(project.markers.map((m) => [m.time, m.name, m.color]), [[1.5, 'wave', 'blue']], 'markers');
  same(project.captions.clip_ids, [sound.id], 'captioned clips');

  // The library, looks and a transcript.
  const media = await json(client, 'list_media');
  same(media.map((m) => m.name), ['Beach day', 'Dog', 'Song'], 'library');
  const [beach, dog, song] = media;
  same(beach.shows, ['beach', 'dog'], 'what the movie shows');
  same(beach.speech, true, 'speech');
  same(beach.says, 'Hello there. We go home.', 'says');
  same(Object.keys(dog).sort(), ['height', 'id', 'kind', 'name', 'path', 'width'], 'photo keys');
  same((await json(client, 'list_looks')).length, 8, 'looks');
  const transcript = await json(client, 'get_transcript', { asset_id: beach.id, words: true });
  same(transcript.status, 'ready', 'transcript status');
  same((transcript.sentences ?? []).map((s) => s.text), ['Hello there.', 'We go home.'], 'sentences');
  // Keys come sorted; the last pause runs to the end of the file.
  same(transcript.pauses.slice(0, 2), [{ end: 0.6, start: 0 }, { end: 2.5, start: 1.3 }], 'pauses');
  check(transcript.pauses.length === 3 && transcript.pauses[2].start === 3.5 &&
        Math.abs(transcript.pauses[2].end - beach.duration) < 1e-9, `last pause ${JSON.stringify(transcript.pauses)}`);
  same((transcript.words ?? [])[0], [0.6, 0.9, 'Hello'], 'first word');
  same((await json(client, 'get_transcript', { asset_id: dog.id })).status, 'no_sound', 'photo has no sound');

  // Looking and measuring.
  const analysis = await json(client, 'analyze_media', { asset_id: beach.id });
  check(analysis.best_moments.length >= 1 && Math.abs(analysis.duration - 4) < 0.1, `analysis ${JSON.stringify(analysis)}`);
  const beat = await json(client, 'analyze_media', { asset_id: song.id });
  check(beat.bpm > 0 && beat.bar_starts.length >= 1, `beats ${JSON.stringify(beat)}`);
  const sheet = await call(client, 'look_at_media', { asset_id: beach.id, frames: 2 });
  same([sheet.content[0].type, sheet.content[0].mimeType], ['image', 'image/jpeg'], 'contact sheet');
  check(/^Beach day, 4(\.\d{1,3})?s long\. Frames at 1\.0s, 3\.0s, left to right, top to bottom\. Save what you see with note_media\.$/
    .test(sheet.content[1].text), `sheet caption: ${sheet.content[1].text}`);
  const frame = await call(client, 'get_frame', { time: 2 });
  same([frame.content[0].mimeType, frame.content[1].text], ['image/png', 'Frame at 2s.'], 'frame');
  const png = Buffer.from(frame.content[0].data, 'base64');
  same([png.readUInt32BE(16), png.readUInt32BE(20)], [640, 360], 'frame size');

  // Searching.
  const found = await json(client, 'search_media', { shows: 'the dog', said: 'go home' });
  same(found.found.map((f) => f.name), ['Beach day'], 'search');
  same(found.found[0].said[0].start, 2.9, 'said at');
  const none = await call(client, 'search_media', {});
  same([none.isError, none.content[0].text], [true, 'Give shows and/or said.'], 'search without words');

  // An editing tool's refusal is an error result, not a protocol error; its edit lands.
  const outside = await call(client, 'split_clip', { clip_id: video.id, at: 9 });
  same([outside.isError, outside.content[0].text], [true, "9s isn't inside the clip (0\u20134)."],
    'a refusal is an error result');
  const cut = await json(client, 'split_clip', { clip_id: video.id, at: 1 });
  same([cut.left.length, cut.right.length], [2, 2], 'a split takes the linked sound along');

  await client.close();
  if (failures.length) {
    console.error('FAIL:\n' + failures.join('\n'));
    process.exitCode = 1;
  } else {
    console.log(`OK: ${tools.length} tools, schemas valid, read tools answered`);
  }
} catch (error) {
  console.error('FAIL: ' + [...failures, error?.stack ?? String(error)].join('\n'));
  process.exitCode = 1;
} finally {
  server.kill();
}
