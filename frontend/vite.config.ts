/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';

// Same-origin assets need no CORS mode; the attribute only makes custom-scheme hosts stricter.
const noCrossorigin: Plugin = {
  name: 'lumora-no-crossorigin',
  transformIndexHtml: { order: 'post', handler: (html) => html.replace(/ crossorigin(?=[ >])/g, '') },
};

// The window host embeds dist/ and serves it under its own scheme with a strict
// Content-Security-Policy, so the build must be exactly one HTML file, one script and one
// style sheet, all referenced by relative URLs, with nothing inlined into the HTML.
export default defineConfig({
  base: './',
  plugins: [noCrossorigin],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      input: 'index.html',
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
