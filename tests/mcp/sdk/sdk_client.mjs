// Connects the official MCP TypeScript SDK client to our server, over HTTP or
// through the stdio bridge: initialize, list the tools, call one.
// Usage: node sdk_client.mjs <http|stdio> <sdk folder> <test server> <test bridge>
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import readline from 'node:readline';

import { requireSdk } from './sdk_present.mjs';

const [mode, sdkDir, serverPath, bridgePath] = process.argv.slice(2);
requireSdk(sdkDir);
const require = createRequire(path.join(sdkDir, 'package.json'));
const { Client } = require('@modelcontextprotocol/sdk/client/index.js');
const { StreamableHTTPClientTransport } = require('@modelcontextprotocol/sdk/client/streamableHttp.js');
const { StdioClientTransport } = require('@modelcontextprotocol/sdk/client/stdio.js');

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

const server = spawn(serverPath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const port = await new Promise((resolve, reject) => {
  readline.createInterface({ input: server.stdout }).once('line', (line) => resolve(Number(line.trim())));
  server.once('exit', () => reject(new Error('the test server ended')));
});

try {
  const transport = mode === 'http'
    ? new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${port}/mcp`))
    : new StdioClientTransport({ command: bridgePath, args: ['--from', 'sdk-test'],
                                 env: { ...process.env, QF_TEST_MCP_PORT: String(port) } });
  const client = new Client({ name: 'sdk-test-client', version: '1.0.0' });
  await client.connect(transport);
  const info = client.getServerVersion();
  if (info?.name !== 'quillframe') fail('server name ' + JSON.stringify(info));
  const { tools } = await client.listTools();
  if (!tools.some((t) => t.name === 'echo')) fail('tools ' + JSON.stringify(tools));
  const result = await client.callTool({ name: 'echo', arguments: { path: 'a/b' } });
  if (result.isError || result.content[0].text !== '{"path":"a/b"}') fail('call ' + JSON.stringify(result));
  await client.close();
  console.log(`OK ${mode}: initialized, ${tools.length} tools, called echo`);
} catch (error) {
  fail(error?.stack ?? String(error));
} finally {
  server.kill();
}
