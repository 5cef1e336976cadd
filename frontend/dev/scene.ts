// Development only: puts the page into a state named in the address (?scene=...), so a
// headless browser can take a screenshot of it without clicking.
const scene = new URLSearchParams(location.search).get('scene');
const wait = (ms: number) => new Promise((r) => setTimeout(r, ms));
const byText = (text: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === text);

async function play(): Promise<void> {
  await wait(400);
  switch (scene) {
    case 'repair':
    case 'sync':
    case 'convert':
    case 'save':
    case 'settings': {
      const label = { repair: 'Repair', sync: 'Sync', convert: 'Convert', save: 'Save / Export', settings: 'Settings' }[scene];
      byText(label)?.click();
      break;
    }
    case 'find-preview': {
      byText('Find / Replace')?.click();
      await wait(50);
      const find = document.querySelector<HTMLInputElement>('dialog .field input');
      if (find) {
        find.value = 'the';
        find.dispatchEvent(new Event('input', { bubbles: true }));
      }
      byText('Preview')?.click();
      break;
    }
    case 'fps': {
      byText('Sync')?.click();
      await wait(50);
      const select = document.querySelector<HTMLSelectElement>('dialog select');
      if (select) {
        select.value = 'fps';
        select.dispatchEvent(new Event('change', { bubbles: true }));
      }
      break;
    }
    case 'paths':
      byText('Paths…')?.click();
      break;
    case 'batch': {
      byText('Save / Export')?.click();
      await wait(50);
      byText('Choose output folder…')?.click();
      await wait(100);
      (document.querySelectorAll<HTMLInputElement>('dialog input[type=checkbox]')[0])!.click();
      byText('Save outputs')?.click();
      break;
    }
    case 'report':
      byText('Report')?.click();
      break;
    case 'issue': {
      await wait(100);
      const issues = document.querySelectorAll<HTMLButtonElement>('.issue');
      issues[issues.length - 1]?.click();
      break;
    }
    case 'measure': {
      // Pages through the file and records how long each page took to show, in ms.
      const label = document.querySelector('.page-label')!;
      const times: number[] = [];
      for (let i = 0; i < 30; i++) {
        const before = label.textContent;
        const t0 = performance.now();
        byText('Next →')?.click();
        while (label.textContent === before) await new Promise((r) => requestAnimationFrame(r));
        times.push(performance.now() - t0);
      }
      times.sort((a, b) => a - b);
      document.body.dataset.pageTimes = `median ${times[15]!.toFixed(1)} max ${times[29]!.toFixed(1)}`;
      break;
    }
    case 'edit': {
      const boxes = document.querySelectorAll<HTMLInputElement>('tbody input[type=checkbox]');
      boxes[1]?.click();
      byText('Insert')?.click();
      break;
    }
  }
}

void play();
