#include "parser/xml_library.h"

#include <dlfcn.h>

#include <mutex>

namespace lumora::parser {
namespace {

XmlLibrary library{};
std::string failure;

// libxml2 loads nothing from outside the text: an external DTD, entity or XInclude would
// come through this loader, which refuses them all.
xmlParserInputPtr refuseLoad(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

template <class F>
bool bind(void* handle, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(handle, name));
  if (out == nullptr) failure = std::string("XML: libxml2 lacks ") + name;
  return out != nullptr;
}

void load() {
  void* handle = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    failure = "XML: cannot load libxml2.so.2 (install libxml2)";
    return;
  }
  void (*init)() = nullptr;
  void (*setLoader)(xmlExternalEntityLoader) = nullptr;
  XmlLibrary l{};
  if (!bind(handle, "xmlInitParser", init) || !bind(handle, "xmlSetExternalEntityLoader", setLoader) ||
      !bind(handle, "xmlCreateMemoryParserCtxt", l.createMemoryParserCtxt) ||
      !bind(handle, "xmlCtxtUseOptions", l.ctxtUseOptions) || !bind(handle, "xmlParseDocument", l.parseDocument) ||
      !bind(handle, "xmlFreeParserCtxt", l.freeParserCtxt) || !bind(handle, "xmlFreeDoc", l.freeDoc) ||
      !bind(handle, "xmlCtxtGetLastError", l.ctxtGetLastError) || !bind(handle, "xmlGetLineNo", l.getLineNo)) {
    return;
  }
  init();
  setLoader(refuseLoad);
  library = l;
}

}  // namespace

const XmlLibrary* xmlLibrary(std::string& error) {
  static std::once_flag once;
  std::call_once(once, load);
  if (library.parseDocument == nullptr) {
    error = failure;
    return nullptr;
  }
  return &library;
}

long xmlLine(const xmlNode* node) { return library.getLineNo(node); }

}  // namespace lumora::parser
