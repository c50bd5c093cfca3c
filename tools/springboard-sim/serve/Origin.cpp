#include "serve/Serve.h"

#include <arpa/inet.h>

#include <charconv>

namespace sim::serve {

namespace {

bool isAddressLiteral(const std::string& host) {
    unsigned char buf[16];
    if (inet_pton(AF_INET, host.c_str(), buf) == 1) return true;
    return host.size() > 2 && host.front() == '[' && host.back() == ']' &&
           inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), buf) == 1;
}

bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

bool isUnspecified(const std::string& host) { return host == "0.0.0.0" || host == "::" || host == "[::]"; }

std::string bracketed(const std::string& host) {
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

std::string lowered(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Where a Host header's port starts (its colon), or npos when it has none; an IPv6 literal's own
// colons are inside its brackets.
size_t portColon(const std::string& header) {
    size_t colon = header.rfind(':');
    if (colon == std::string::npos) return colon;
    size_t bracket = header.rfind(']');
    return bracket != std::string::npos && bracket > colon ? std::string::npos : colon;
}

}  // namespace

bool hostAllowed(const std::string& header, const std::string& listenHost, unsigned port) {
    size_t colon = portColon(header);
    std::string host = lowered(header.substr(0, colon));
    if (colon == std::string::npos) {
        // Browsers leave the scheme's default port out of Host.
        if (port != 80) return false;
    } else {
        std::string portText = header.substr(colon + 1);
        unsigned p = 0;
        auto res = std::from_chars(portText.data(), portText.data() + portText.size(), p);
        if (res.ec != std::errc() || res.ptr != portText.data() + portText.size() || p != port)
            return false;
    }
    if (isLoopback(listenHost)) return isLoopback(host);
    // Listening on every address: any address literal reaches it, and no name does, since a name
    // is what a rebinding page controls.
    if (isUnspecified(listenHost)) return isLoopback(host) || isAddressLiteral(host);
    return host == bracketed(listenHost) || host == "localhost";
}

bool originAllowed(const std::string& origin, const std::string& hostHeader) {
    std::string lower = lowered(hostHeader);
    // An origin never names the scheme's default port, though a client may put it in Host.
    size_t colon = portColon(lower);
    if (colon != std::string::npos && lower.substr(colon) == ":80") lower.erase(colon);
    return origin == "http://" + lower || origin == "http://" + hostHeader;
}

}  // namespace sim::serve
