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

// The extensions the service's media reader is meant for (its pairing list), lower case.
const MEDIA_EXTENSIONS = new Set([
  'mkv', 'mp4', 'm4v', 'mov', 'avi', 'webm', 'wmv', 'mpg', 'mpeg', 'ts', 'm2ts',
  'mts', 'flv', 'mka', 'mp3', 'm4a', 'aac', 'opus', 'ogg', 'oga', 'flac', 'wav',
]);

/** Whether a path names an audio or video file, by its extension in any letter case. */
export function isMediaPath(path: string): boolean {
  const name = baseName(path);
  const dot = name.lastIndexOf('.');
  return dot >= 0 && MEDIA_EXTENSIONS.has(name.slice(dot + 1).toLowerCase());
}
