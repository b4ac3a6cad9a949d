// The module emscripten builds from editor_entry.cpp (build-web/web), copied beside the page.
import type { EditorSession, MonitorOptionRecord, Severities } from './engine.js';

export interface TessaryModule {
  EditorSession: new () => EditorSession;
  readMonitorOption(text: string): MonitorOptionRecord;
  formatted(bytes: Uint8Array, keywordCase: string): string | null;
  importedGrid(bytes: Uint8Array, name: string): { description: string | null, diagnostics: unknown[] };
  version(): string;
  Severity: Severities;
}

export default function createTessary(options: { locateFile(file: string): string }): Promise<TessaryModule>;
