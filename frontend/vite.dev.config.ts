import { defineConfig } from 'vite';
import { resolve } from 'node:path';

// A static build of the development page (dev/index.html), which installs the in-memory
// service from dev/mock-lumora.ts before the page starts. Written outside dist/ so the mock
// never reaches the embedded build.
export default defineConfig({
  base: './',
  root: resolve(__dirname),
  build: {
    outDir: process.env.LUMORA_DEV_OUT ?? '/tmp/lumora-dev-page',
    emptyOutDir: true,
    target: 'es2022',
    rollupOptions: { input: resolve(__dirname, 'dev/index.html') },
  },
});
