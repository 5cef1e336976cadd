// Path texts as the page handles them.

/**
 * Splits the import dialog's text into paths: one per line ("\r\n" or "\n"), each trimmed,
 * with one double quote removed at its start and one at its end; empty lines are dropped.
 */
export function splitImportPaths(text: string): string[] {
  const paths: string[] = [];
  for (const raw of text.split(/\r?\n/)) {
    let line = raw.trim();
    if (line.startsWith('"')) line = line.slice(1);
    if (line.endsWith('"')) line = line.slice(0, -1);
    if (line !== '') paths.push(line);
  }
  return paths;
}

/** The last component of a path, split at "/" or "\". */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}
