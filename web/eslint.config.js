// The page's code runs in the browser; the tools and tests in node.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/'] },
  js.configs.recommended,
  {
    languageOptions: { ecmaVersion: 2022, sourceType: 'module' },
    rules: {
      eqeqeq: 'error',
      'no-var': 'error',
      'prefer-const': 'error',
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      'no-implicit-globals': 'error',
      'no-restricted-properties': ['error',
        { property: 'innerHTML', message: 'Build elements; markup from text that carries data is not parsed here.' },
        { property: 'outerHTML', message: 'Build elements; markup from text that carries data is not parsed here.' },
        { object: 'document', property: 'write', message: 'Build elements.' }],
      'no-restricted-syntax': ['error',
        { selector: "CallExpression[callee.property.name='insertAdjacentHTML']", message: 'Build elements.' }],
    },
  },
  { files: ['src/**/*.js'], languageOptions: { globals: globals.browser } },
  { files: ['tools/**/*.mjs', 'test/**/*.mjs', 'eslint.config.js'], languageOptions: { globals: { ...globals.node } } },
  // Code that playwright runs inside the page.
  { files: ['tools/**/*.mjs', 'test/browser/**/*.mjs'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
];
