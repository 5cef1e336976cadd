// libxml2, loaded the first time a TTML file is read rather than when a program starts: it
// brings ICU, zlib and liblzma with it, and a command that never reads XML (nearly every one)
// should not pay for loading them. The header's types and struct layouts come from libxml2's
// headers; the functions from the library found at run time. Internal to the parser.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

namespace lumora::parser {

struct XmlLibrary {
  xmlParserCtxtPtr (*createMemoryParserCtxt)(const char* buffer, int size);
  int (*ctxtUseOptions)(xmlParserCtxtPtr ctxt, int options);
  int (*parseDocument)(xmlParserCtxtPtr ctxt);
  void (*freeParserCtxt)(xmlParserCtxtPtr ctxt);
  void (*freeDoc)(xmlDocPtr doc);
  xmlErrorPtr (*ctxtGetLastError)(void* ctxt);
  long (*getLineNo)(const xmlNode* node);
};

// The library, initialised once, with its loader of outside resources refusing everything;
// nullptr with the reason in error when it cannot be loaded. Thread-safe.
const XmlLibrary* xmlLibrary(std::string& error);

// The line a node starts on (the library must be loaded: a tree exists).
long xmlLine(const xmlNode* node);

}  // namespace lumora::parser
