// Small helpers over playwright-core for the page's regions. Every wait is on a condition
// with a generous deadline, never on the clock.
export const TIMEOUT = 30_000;

/** Waits until the first element matching selector has exactly the text (or matches the regex). */
export async function waitText(page, selector, want, timeout = TIMEOUT) {
  const isRe = want instanceof RegExp;
  try {
    await page.waitForFunction(
      ([sel, src, flags, re]) => {
        const el = document.querySelector(sel);
        if (!el) return false;
        const text = el.textContent ?? '';
        return re ? new RegExp(src, flags).test(text) : text === src;
      },
      [selector, isRe ? want.source : want, isRe ? want.flags : '', isRe],
      { timeout },
    );
  } catch (err) {
    const have = await page.locator(selector).first().textContent({ timeout: 1000 }).catch(() => '(missing)');
    throw new Error(`${selector}: wanted ${isRe ? want : JSON.stringify(want)}, have ${JSON.stringify(have)} (${err.message.split('\n')[0]})`);
  }
}

/** Waits until locator matches exactly want elements. */
export async function waitCount(locator, want, timeout = TIMEOUT) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const have = await locator.count();
    if (have === want) return;
    if (Date.now() > deadline) throw new Error(`wanted ${want} element(s), have ${have}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

export const notice = (page, want) => waitText(page, '.notice', want);

/** A button of the window (not of a dialog) by its exact label. */
export const toolButton = (page, label) => page.locator('body > #app').getByRole('button', { name: label, exact: true });

/** The reused modal frame of the operation, Settings and Save dialogs. */
export const dialog = (page) => page.locator('dialog.modal:not(.small)');
export const importDialog = (page) => page.locator('dialog[aria-labelledby="import-title"]');

export async function openDialog(page, label, title) {
  await toolButton(page, label).click();
  const dlg = dialog(page);
  await dlg.locator('.dlg-title', { hasText: title }).waitFor({ state: 'visible' });
  return dlg;
}

/** Presses Preview and waits for the preview heading; returns it. */
export async function preview(page) {
  const dlg = dialog(page);
  await dlg.getByRole('button', { name: 'Preview', exact: true }).click();
  await dlg.locator('.preview h3').waitFor({ state: 'visible' });
  return dlg.locator('.preview h3').textContent();
}

export async function closedDialog(page) {
  await dialog(page).waitFor({ state: 'hidden' });
}

export const rows = (page) => page.locator('table.entries tbody tr');
export const queueRows = (page) => page.locator('.queue-list button.file');
export const queueRow = (page, name) => page.locator('.queue-list button.file', { has: page.locator('.file-name', { hasText: name }) });

/** The texts of every shown issue button, in order. */
export const issueTitles = (page) => page.locator('.inspect-list button.issue .issue-code').allTextContents();

/** Waits until the page is idle again after a job: the final notice and no Cancel button. */
export async function jobFinished(page, want) {
  await notice(page, want);
  await page.getByRole('button', { name: 'Cancel job' }).waitFor({ state: 'hidden' });
}
