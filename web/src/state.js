// Everything the page holds between events, in one place.

/**
 * @typedef {import('./engine.js').Engine} Engine
 * @typedef {import('./engine.js').Inspection} Inspection
 * @typedef {import('./engine.js').SectionRecord} SectionRecord
 * @typedef {import('./geometry.js').MonitorSetting} MonitorSetting
 * @typedef {import('@codemirror/view').EditorView} EditorView
 *
 * @typedef {object} PageState
 * @property {Engine} engine
 * @property {EditorView | null} editor
 * @property {string} layoutName what the grid file downloaded and the diagnostics are named after; '' for "layout"
 * @property {Map<number, MonitorSetting>} monitorSettings the monitors set in the page; an empty
 *   origin stands the monitor beside the ones before it
 * @property {Inspection | null} current what the checks said of the text as it is
 * @property {Uint8Array} currentBytes the text's bytes as the module read them
 * @property {(offset: number) => number} toPosition from a byte offset of the text to its position
 * @property {Inspection | null} shown the last result without errors: the one the picture shows
 * @property {Map<string, string> | null} sections the shown grid file's sections, once looked up
 * @property {number | null} picture the number the worker gave the picture drawn on the page
 * @property {ReturnType<typeof setTimeout> | undefined} rememberTimer
 * @property {number} wanted how many changes the page has been asked to take in
 * @property {number} inspected how many of them the module has looked at
 * @property {boolean} working whether an inspection is under way
 * @property {number} updates how many results the page has shown
 * @property {Array<() => void>} settledWaiters called once the page shows the text as it is
 */

/**
 * @param {Engine} engine
 * @returns {PageState}
 */
export function createState(engine) {
  return {
    engine,
    editor: null,
    layoutName: '',
    monitorSettings: new Map(),
    current: null,
    currentBytes: new Uint8Array(),
    toPosition: (offset) => offset,
    shown: null,
    sections: null,
    picture: null,
    rememberTimer: undefined,
    wanted: 0,
    inspected: 0,
    working: false,
    updates: 0,
    settledWaiters: [],
  };
}
