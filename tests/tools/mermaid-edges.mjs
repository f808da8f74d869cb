// Reads Mermaid flowcharts with Mermaid's own parser and prints, for each file, one line of JSON:
// {"file": ..., "vertices": {id: text}, "edges": [[from, to], ...]}, or {"file": ..., "error": ...}
// when the parser refuses it. Exits with 1 when any file fails.
import { JSDOM } from 'jsdom';
import { readFileSync } from 'node:fs';

const dom = new JSDOM('<!DOCTYPE html><body></body>');
globalThis.window = dom.window;
globalThis.document = dom.window.document;
const { default: mermaid } = await import('mermaid');

let failed = 0;
for (const file of process.argv.slice(2)) {
  try {
    const text = readFileSync(file, 'utf8');
    // parse() registers the diagram types that getDiagramFromText() looks the text up in.
    await mermaid.parse(text);
    const diagram = await mermaid.mermaidAPI.getDiagramFromText(text);
    const vertices = {};
    for (const v of diagram.db.getVertices().values())
      vertices[v.id] = v.text;
    const edges = diagram.db.getEdges().map(e => [e.start, e.end]);
    console.log(JSON.stringify({ file, vertices, edges }));
  } catch (e) {
    failed++;
    console.log(JSON.stringify({ file, error: String(e.message || e) }));
  }
}
process.exit(failed ? 1 : 0);
