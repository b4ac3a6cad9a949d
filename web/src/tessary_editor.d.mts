// The module emscripten builds from editor_entry.cpp (build-web/web), copied beside the page.
import type { Engine } from './engine.js';

export default function createTessary(options: { locateFile(file: string): string }): Promise<Engine>;
