// lumora-devhost: serves the built page to a browser on 127.0.0.1 and connects it to the
// real service, for the page's end-to-end tests. A test tool; never installed.
//
//   lumora-devhost PAGE_DIR [--port N]
//
// The first line on standard output is the address to open, with the access token:
// http://127.0.0.1:PORT/?token=HEX. SIGINT or SIGTERM stops it (a running job is cancelled
// and joined) with exit status 0; bad arguments or a failed start give status 2.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "app/app.h"
#include "hosts/devhost/access.h"
#include "hosts/devhost/events.h"
#include "hosts/devhost/page.h"
#include "hosts/devhost/server.h"
#include "hosts/devhost/shell.h"

namespace {

int usage(std::string_view why) {
  std::cerr << "lumora-devhost: " << why << "\nusage: lumora-devhost PAGE_DIR [--port N]\n";
  return 2;
}

int fail(std::string_view why) {
  std::cerr << "lumora-devhost: " << why << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumora;
  std::string pageDir;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      try {
        port = std::stoi(argv[++i]);
      } catch (const std::exception&) {
        return usage("--port needs a number");
      }
      if (port < 0 || port > 65535) return usage("--port out of range");
    } else if (!a.starts_with("-") && pageDir.empty()) {
      pageDir = a;
    } else {
      return usage("unexpected argument " + std::string(a));
    }
  }
  if (pageDir.empty()) return usage("missing PAGE_DIR");

  auto page = devhost::Page::Open(pageDir);
  if (!page) return fail(page.error().message);
  auto token = devhost::NewToken();
  if (!token) return fail(token.error().message);

  // Signals are taken by sigwait below; block them before any thread starts so that no
  // other thread is interrupted by them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // A write past the file-size limit (ulimit -f) fails with EFBIG instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);

  devhost::Hub hub;
  devhost::TestShell shell(hub);  // outlives the service
  // Stopping the root cancels a running job. (Held on the heap: GCC 12 wrongly warns about
  // a stop_source that lives on main's stack.)
  auto root = std::make_unique<std::stop_source>();
  {
    app::App service;
    service.Startup(app::Context{&shell, root->get_token()});

    devhost::Server server(service, shell, hub, std::move(*page), *token);
    auto bound = server.Bind(port);
    if (!bound) return fail(bound.error().message);
    std::cout << "http://127.0.0.1:" << *bound << "/?token=" << *token << std::endl;

    std::atomic<bool> ended = false;
    std::jthread serving([&server, &ended] {
      server.Run();
      ended = true;
    });
    // A stop asked for before the server runs would be lost: signals wait until it runs.
    while (!server.Running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int signal = 0;
    sigwait(&stopSignals, &signal);
    hub.Close();
    server.Stop();
    serving.join();
    root->request_stop();
  }  // the service cancels and joins a running job here
  return 0;
}
