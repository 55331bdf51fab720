#!/usr/bin/env node
// A plain static server for the web page, on the loopback only, sending no
// special headers (as an ordinary web host would): the page must work
// without cross-origin isolation.
//   node tools/web_serve.js FOLDER [PORT]   (PORT 0: any free one)
// Prints "serving http://127.0.0.1:PORT/" once listening.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const root = path.resolve(process.argv[2] || ".");
const port = Number(process.argv[3] || 8642);
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".png": "image/png", ".json": "application/json",
};

function serve(request, response) {
  const url = new URL(request.url, "http://localhost");
  let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
  if (!file.startsWith(root)) { response.writeHead(403); response.end(); return; }
  if (url.pathname.endsWith("/")) file = path.join(file, "index.html");
  fs.readFile(file, (error, body) => {
    if (error) { response.writeHead(404); response.end("not found\n"); return; }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Content-Length": body.length, "Cache-Control": "no-cache" });
    response.end(body);
  });
}

const server = http.createServer(serve);
server.listen(port, "127.0.0.1", () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});
module.exports = { serve };
