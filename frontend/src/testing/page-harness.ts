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

// The entry table's rows, and one row's start, end or text field.
export const rows = () => $$<HTMLTableRowElement>('tbody tr');
export const field = (row: number, kind: 'start' | 'end' | 'text') =>
  rows()[row]!.querySelector<HTMLInputElement | HTMLTextAreaElement>(kind === 'text' ? 'textarea' : `td:nth-child(${kind === 'start' ? 3 : 4}) input`)!;

/** Types into a field as a user does (its input event follows). */
export function type(el: HTMLInputElement | HTMLTextAreaElement, value: string): void {
  el.value = value;
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

/** Lets the calls and renders a command starts run to their end. */
export async function settled(): Promise<void> {
  for (let i = 0; i < 6; i++) await settle();
}

export async function click(el: HTMLElement): Promise<void> {
  el.click();
  await settled();
}

/** A key pressed on target; the event, to see whether the page took it. */
export function press(target: Element, key: string, opts: KeyboardEventInit = {}): KeyboardEvent {
  const ev = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...opts });
  target.dispatchEvent(ev);
  return ev;
}
