import { describe, expect, it } from 'vitest';
import { playedSpan, retimed, TIMING_KEYS, timingAction } from './cuekeys';
import { TIME_ENTRY_ERROR } from './time';

const press = (code: string, mods: Partial<Record<'shiftKey' | 'ctrlKey' | 'altKey' | 'metaKey', boolean>> = {}) =>
  timingAction({ code, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...mods });

describe('timing keys', () => {
  it('gives each key and Shift combination one action, and none with Ctrl, Alt or Meta', () => {
    const seen = new Set(TIMING_KEYS.map((k) => `${k.code}${k.shift}`));
    expect(seen.size).toBe(TIMING_KEYS.length);
    for (const k of TIMING_KEYS) expect(press(k.code, { shiftKey: k.shift })).toBe(k.action);
    expect(press('BracketLeft', { ctrlKey: true })).toBeNull();
    expect(press('Comma', { altKey: true })).toBeNull();
    expect(press('Quote', { metaKey: true })).toBeNull();
    expect(press('KeyA')).toBeNull();
  });

  it('rounds the playhead, keeps the other edge as typed and refuses an unreadable time', () => {
    const row = { start: '00:00:01,000', end: '00:00:02,000', text: 'a' };
    expect(retimed(row, 'setStart', 1234.6)).toEqual({ start: '00:00:01.235', end: '00:00:02,000' });
    expect(retimed(row, 'endLater100', 0)).toEqual({ start: '00:00:01,000', end: '00:00:02.100' });
    expect(retimed(row, 'playCue', 0)).toBeNull();
    expect(playedSpan('playBefore', 300, 900)).toEqual({ start: 0, end: 300 });
    expect(playedSpan('playAfter', 300, 900)).toEqual({ start: 900, end: 1400 });
    expect(playedSpan('setStart', 300, 900)).toBeNull();
    expect(() => retimed({ ...row, start: 'soon' }, 'startLaterFrame', 0)).toThrow(TIME_ENTRY_ERROR);
  });
});
