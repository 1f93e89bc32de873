// A SockJS peer for the interoperability test: the reference SockJS server (npm "sockjs", pinned in
// package-lock.json) at "/ws/vesk", with a minimal STOMP broker of its own on top.
//
// It prints one JSON line per event on stdout ({"event":"listening","port":N} first) and takes one
// JSON command per line on stdin:
//   {"cmd":"push","destination":"/topic/x","body":"..."}   MESSAGE to every subscription of x
//   {"cmd":"close"}                                         server-side close of every session
//   {"cmd":"quit"}
'use strict';

const http = require('http');
const readline = require('readline');
const sockjs = require('sockjs');

const heartbeatDelay = Number(process.argv[2] || 25000);
const report = (event) => process.stdout.write(JSON.stringify(event) + '\n');

const sessions = new Map(); // id -> connection
let subscriptions = []; // {session, id, destination}
let nextSession = 1;
let nextMessage = 1;

// One STOMP frame out of a string: command, headers (first value wins) and body.
function parseFrame(text) {
  const blank = text.indexOf('\n\n');
  if (blank < 0) return null;
  const lines = text.slice(0, blank).split('\n').map((line) => line.replace(/\r$/, ''));
  const headers = {};
  for (const line of lines.slice(1)) {
    const colon = line.indexOf(':');
    if (colon > 0) {
      const key = line.slice(0, colon);
      if (!(key in headers)) headers[key] = line.slice(colon + 1);
    }
  }
  return { command: lines[0], headers, body: text.slice(blank + 2) };
}

function frame(command, headers, body = '') {
  let text = command + '\n';
  for (const [key, value] of Object.entries(headers)) text += key + ':' + value + '\n';
  return text + '\n' + body + '\u0000';
}

const server = sockjs.createServer({
  prefix: '/ws/vesk',
  heartbeat_delay: heartbeatDelay,
  log: () => {},
});

server.on('connection', (connection) => {
  const session = nextSession++;
  sessions.set(session, connection);
  report({ event: 'open', session, path: connection.pathname });

  connection.on('data', (message) => {
    for (const part of message.split('\u0000')) {
      const text = part.replace(/^[\r\n]+/, '');
      if (text === '') continue; // heart-beat
      const received = parseFrame(text);
      if (!received) continue;
      report({ event: 'frame', session, ...received });
      switch (received.command) {
        case 'CONNECT':
        case 'STOMP':
          connection.write(frame('CONNECTED', { version: '1.2', 'heart-beat': '0,0' }));
          break;
        case 'SUBSCRIBE':
          subscriptions.push({ session, id: received.headers.id, destination: received.headers.destination });
          break;
        case 'UNSUBSCRIBE':
          subscriptions = subscriptions.filter((s) => !(s.session === session && s.id === received.headers.id));
          break;
        default:
          break;
      }
    }
  });

  connection.on('close', () => {
    sessions.delete(session);
    subscriptions = subscriptions.filter((s) => s.session !== session);
    report({ event: 'close', session });
  });
});

const httpServer = http.createServer();
server.installHandlers(httpServer);
httpServer.listen(0, '127.0.0.1', () => report({ event: 'listening', port: httpServer.address().port }));

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  let command;
  try {
    command = JSON.parse(line);
  } catch (error) {
    return;
  }
  if (command.cmd === 'push') {
    let delivered = 0;
    for (const s of subscriptions.filter((s) => s.destination === command.destination)) {
      const connection = sessions.get(s.session);
      if (!connection) continue;
      connection.write(frame('MESSAGE', {
        subscription: s.id,
        'message-id': String(nextMessage++),
        destination: command.destination,
        'content-type': 'application/json',
        'content-length': String(Buffer.byteLength(command.body, 'utf8')),
      }, command.body));
      ++delivered;
    }
    report({ event: 'pushed', delivered });
  } else if (command.cmd === 'close') {
    for (const connection of sessions.values()) connection.close(3000, 'Go away!');
  } else if (command.cmd === 'quit') {
    process.exit(0);
  }
});
process.stdin.on('end', () => process.exit(0));
