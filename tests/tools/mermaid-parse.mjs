// Checks Mermaid files with Mermaid's own parser: prints "ok" or the parser's message for each
// file, and exits with 1 when any file fails. Mermaid needs a DOM even to parse; jsdom gives it one.
import { JSDOM } from 'jsdom';
import { readFileSync } from 'node:fs';

const dom = new JSDOM('<!DOCTYPE html><body></body>');
globalThis.window = dom.window;
globalThis.document = dom.window.document;
const { default: mermaid } = await import('mermaid');

let failed = 0;
for (const file of process.argv.slice(2)) {
  try {
    const result = await mermaid.parse(readFileSync(file, 'utf8'));
    console.log(`${file}: ok ${result.diagramType}`);
  } catch (e) {
    failed++;
    console.log(`${file}: ${String(e.message || e).split('\n').join(' | ')}`);
  }
}
process.exit(failed ? 1 : 0);
