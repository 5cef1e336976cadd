// The `lumora` executable: see hosts/gtk/program.h for its command line and exit status.
#include <span>

#include <csignal>

#include "hosts/gtk/program.h"

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) fails with EFBIG instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  return lumora::gtk::RunProgram(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
}
