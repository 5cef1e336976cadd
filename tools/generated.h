// The command line of a tool that writes one of the page's generated modules:
//   TOOL                 prints the module
//   TOOL --check FILE    exits 1, saying how to rewrite it, when FILE differs from it
// `want` is the module's text; `tables` names what it is written from, for the message.
#pragma once

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace lumora::tools {

inline int GeneratedMain(int argc, char** argv, const std::string& want, std::string_view tables) {
  if (argc == 1) {
    std::cout << want;
    return 0;
  }
  if (argc != 3 || std::string_view(argv[1]) != "--check") {
    std::cerr << "usage: " << argv[0] << " [--check FILE]\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream have;
  have << in.rdbuf();
  if (have.str() == want) return 0;
  std::cerr << argv[2] << " does not match the service's " << tables << "; rewrite it with\n  "
            << argv[0] << " > " << argv[2] << "\n";
  return 1;
}

}  // namespace lumora::tools
