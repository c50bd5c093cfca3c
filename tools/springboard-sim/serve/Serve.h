#pragma once
// `springboard-sim serve`: the device live in a browser page. The network side lives in Server.cpp
// alone, the one translation unit that includes the HTTP and WebSocket library.

#include "serve/LiveDevice.h"

#include <iosfwd>
#include <string>

namespace sim::serve {

struct ServeOptions {
    LiveOptions live;
    std::string host = "127.0.0.1";
    unsigned port = 8080;  // 0: any free port (the one taken is printed)
    bool open = false;     // start the system's browser on the page
};

// Serves until SIGINT or SIGTERM; returns the exit status (0, or 2 when it cannot listen or boot).
int serveCommand(const ServeOptions& options, std::ostream& out, std::ostream& err);

// Whether a request's Host header names this server: its port, and a host that is the loopback
// name or an address literal it listens on. A name that merely resolves here (DNS rebinding) is
// refused. `listenHost` is --host.
bool hostAllowed(const std::string& hostHeader, const std::string& listenHost, unsigned port);
// A browser's Origin for a page of this server: http:// and an allowed Host, the request's own.
bool originAllowed(const std::string& origin, const std::string& hostHeader);

}  // namespace sim::serve
