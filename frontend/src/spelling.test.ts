import { describe, expect, it } from 'vitest';
import { codeChoices } from './issues';
import { misspeltSpans, replacementFor, spanAt, suggestionsFor, wordsByRow, wordSpans } from './spelling';

/** The marked pieces as text[start,end), so a wrong offset shows as a wrong piece. */
function marked(text: string, words: string[]): string[] {
  return misspeltSpans(text, words).map((s) => `${text.slice(s.start, s.end)}@${s.start}`);
}

describe('misspelt word positions', () => {
  const cases: { name: string; text: string; words: string[]; want: string[] }[] = [
    { name: 'plain words, every place', text: 'teh cat, teh mat', words: ['teh'], want: ['teh@0', 'teh@9'] },
    { name: 'only whole words', text: 'tehran teh', words: ['teh'], want: ['teh@7'] },
    { name: 'inside a tag is not a word', text: '<font color="teh">teh</font>', words: ['teh', 'font', 'color'], want: ['teh@18'] },
    { name: 'override blocks and escapes are skipped', text: '{\\teh}teh\\Nteh\\hx', words: ['teh', 'Nteh', 'hx'], want: ['teh@6', 'teh@11'] },
    { name: 'character references are not words', text: 'caf&eacute; teh&amp;', words: ['eacute', 'amp', 'caf', 'teh'], want: ['caf@0', 'teh@12'] },
    { name: 'an unclosed tag is text', text: 'a < teh', words: ['teh'], want: ['teh@4'] },
    { name: 'a capitalised opener matches its lower-case report', text: 'Teh cat. teh', words: ['teh'], want: ['Teh@0', 'teh@9'] },
    { name: 'a capitalised report does not match the lower case', text: 'Zorg and zorg', words: ['Zorg'], want: ['Zorg@0'] },
    { name: 'apostrophes between letters belong to the word', text: "dont don't don’t 'dont'", words: ["don't", 'don’t', 'dont'], want: ['dont@0', "don't@5", 'don’t@11', 'dont@18'] },
    { name: 'runs with digits and runs glued to @ or / are not words', text: 'teh3 mp3 teh@x.org a/teh teh', words: ['teh', 'x', 'org'], want: ['org@15', 'teh@25'] },
    { name: 'multi-byte letters count in code units', text: 'ação é açao', words: ['açao'], want: ['açao@7'] },
    { name: 'combining marks stay in the word', text: 'cafe\u0301 cafe', words: ['cafe\u0301'], want: ['cafe\u0301@0'] },
    { name: 'letters beyond the basic plane', text: '𝒜bc 𝒜bd', words: ['𝒜bd'], want: ['𝒜bd@5'] },
    { name: 'right-to-left text keeps logical offsets', text: 'שלום עולמ!\nمرحبا بالعالمم', words: ['עולמ', 'بالعالمم'], want: ['עולמ@5', 'بالعالمم@17'] },
    { name: 'no words reported', text: 'teh', words: [], want: [] },
  ];
  for (const c of cases) {
    it(c.name, () => expect(marked(c.text, c.words)).toEqual(c.want));
  }

  it('splits text into words as the service does', () => {
    expect(wordSpans("<i>Hi</i>, l'été 2024 — x").map((s) => s.word)).toEqual(['Hi', "l'été", 'x']);
  });

  it('finds the word at a cursor, its end included', () => {
    const spans = misspeltSpans('a teh b', ['teh']);
    expect(spanAt(spans, 1)).toBeUndefined();
    expect(spanAt(spans, 2)?.word).toBe('teh');
    expect(spanAt(spans, 5)?.word).toBe('teh');
    expect(spanAt(spans, 6)).toBeUndefined();
  });
});

describe('findings of a page', () => {
  const found = [
    { entry: 201, word: 'teh', suggestions: ['the', 'tea'] },
    { entry: 203, word: 'Zorg', suggestions: [] },
    { entry: 203, word: 'helo', suggestions: ['hello'] },
    { entry: 450, word: 'far', suggestions: [] },
  ];
  it('gives each row its words', () => {
    expect(wordsByRow(found, 201, 4)).toEqual([['teh'], [], ['Zorg', 'helo'], []]);
  });
  it('gives a word its suggestions, a capitalised opener those of its report', () => {
    expect(suggestionsFor(found, 201, 'Teh')).toEqual(['the', 'tea']);
    expect(suggestionsFor(found, 203, 'helo')).toEqual(['hello']);
    expect(suggestionsFor(found, 202, 'teh')).toEqual([]);
  });
  it('keeps a capital the word had', () => {
    expect(replacementFor('Teh', 'the')).toBe('The');
    expect(replacementFor('teh', 'the')).toBe('the');
    expect(replacementFor('Écoel', 'école')).toBe('École');
    expect(replacementFor('Paris', 'iPhone')).toBe('iPhone');
    expect(replacementFor('Helo', 'Hello')).toBe('Hello');
  });
});

describe('the issue code filter', () => {
  it('offers all but spelling when spelling stands among other codes', () => {
    expect(codeChoices(1200, [{ code: 'long_line', count: 3 }, { code: 'spelling', count: 1197 }])).toEqual([
      ['', 'All codes (1,200)'],
      ['!spelling', 'All but spelling (3)'],
      ['long_line', 'LONG LINE (3)'],
      ['spelling', 'SPELLING (1,197)'],
    ]);
  });
  it('leaves it out when there is nothing else, or no spelling', () => {
    expect(codeChoices(2, [{ code: 'spelling', count: 2 }]).map((c) => c[0])).toEqual(['', 'spelling']);
    expect(codeChoices(1, [{ code: 'overlap', count: 1 }]).map((c) => c[0])).toEqual(['', 'overlap']);
  });
});
