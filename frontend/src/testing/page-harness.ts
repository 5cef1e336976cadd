// Opens the real page against the scripted bridge, one page at a time, and closes it after
// each test. Shared by the page and dialog tests.
import { afterEach } from 'vitest';
import { Page } from '../page';
import { type Fake, type Handler, installFake, settle } from './fake-bridge';

let current: Page | null = null;

// The page opened by the last openPage call.
export function shownPage(): Page {
  return current!;
}

export async function openPage(handlers: Record<string, Handler> = {}): Promise<Fake> {
  current?.dispose();
  document.body.innerHTML = '<div id="app"></div>';
  const fake = installFake(handlers);
  current = new Page(document.getElementById('app')!);
  await current.start();
  await settle();
  return fake;
}

afterEach(() => {
  current?.dispose();
  current = null;
});

export const $ = <T extends Element = HTMLElement>(sel: string) => document.querySelector<T>(sel)!;
export const $$ = <T extends Element = HTMLElement>(sel: string) => [
  ...document.querySelectorAll<T>(sel),
];
export const btn = (label: string) =>
  $$<HTMLButtonElement>('button').find((b) => b.textContent === label)!;
