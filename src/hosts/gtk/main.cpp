// The `lumora` executable: see hosts/gtk/program.h for its command line and exit status.
#include <span>

#include "hosts/gtk/program.h"

int main(int argc, char** argv) {
  return lumora::gtk::RunProgram(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
