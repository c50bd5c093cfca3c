// The HTTP and WebSocket side of `serve`. The device is a single simulated process, so its
// messages, its clock, its drawing and the network take turns on one io_context's thread; only the
// PNG encoding of its pictures runs on a thread of its own (FrameEncoder), which posts each frame
// back to the io_context to be sent.

#include "serve/FrameEncoder.h"
#include "serve/PageAssets.h"
#include "serve/Serve.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <set>

extern char** environ;

namespace sim::serve {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// How often the clock catches up and a changed picture is sent: twice a display's rate, on fixed
// deadlines, so that the time spent drawing does not stretch the period and a page still gets a
// new picture for each of its 60 refreshes.
constexpr auto kTick = std::chrono::microseconds(8333);
// A request is a GET of a page file or an upgrade: headers only.
constexpr size_t kMaxRequestBytes = 16 * 1024;
// Pages open at once, counting those still in their handshake; the device is one, so a few are
// plenty.
constexpr size_t kMaxPages = 8;
// Plain HTTP connections open at once. A page loads a handful of files; idle connections beyond
// this are closed at once rather than left to use up the process's descriptors.
constexpr size_t kMaxHttpStreams = 64;
// How long to wait before accepting again when the process is out of descriptors or memory:
// retrying at once would spin on the same error.
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// Messages waiting for a page that does not read them; beyond this it is let go.
constexpr size_t kMaxWaitingTexts = 4096;

class Server;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(websocket::stream<beast::tcp_stream> ws, Server& server) : ws_(std::move(ws)), server_(server) {}

    void start(http::request<http::string_body> request);
    void sendText(std::string text);
    // A newer frame replaces one still waiting: a slow page skips frames instead of queueing them.
    void sendFrame(std::shared_ptr<const std::string> frame);
    void close();
    bool open() const { return open_; }

private:
    void read();
    void writeNext();

    websocket::stream<beast::tcp_stream> ws_;
    Server& server_;
    beast::flat_buffer buffer_;
    std::deque<std::shared_ptr<const std::string>> texts_;
    std::shared_ptr<const std::string> frame_;
    bool writing_ = false;
    bool open_ = false;
};

class Server {
public:
    Server(asio::io_context& io, LiveDevice& live, const ServeOptions& options, tcp::endpoint endpoint,
           std::ostream& err)
        : io_(io), live_(live), options_(options), err_(err), acceptor_(io), acceptRetry_(io), timer_(io),
          signals_(io, SIGINT, SIGTERM),
          encoder_([this](Frame f) {
              auto packed = pack(f);
              asio::post(io_, [this, packed] { deliver(packed); });
          }) {
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(asio::socket_base::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
    }

    unsigned port() const { return port_; }

    void start() {
        accept();
        last_ = Clock::now();
        tick();
        signals_.async_wait([this](beast::error_code, int) { stop(); });
    }

    void stop() {
        beast::error_code ignored;
        acceptor_.close(ignored);
        acceptRetry_.cancel();
        timer_.cancel();
        for (auto& c : std::set<std::shared_ptr<Connection>>(connections_)) c->close();
        connections_.clear();
        io_.stop();
    }

    // A message from a page: its replies to it, then whatever every page should see.
    void received(const std::shared_ptr<Connection>& from, const std::string& text) {
        guarded([&] {
            catchUp();
            for (std::string& reply : live_.handle(text)) from->sendText(std::move(reply));
            // Input is shown at once rather than at the next tick.
            publish(false);
        });
    }

    // A WebSocket handshake ended, and whether the page is now open.
    void handshaken(const std::shared_ptr<Connection>& c, bool open) {
        --handshaking_;
        if (!open) return;
        connections_.insert(c);
        guarded([&] {
            c->sendText(json::write(live_.status(), 0));
            // The picture now, for the page that joined (the others get it again, unchanged).
            if (auto p = live_.picture(true)) encoder_.submit(std::move(*p));
        });
    }
    void left(const std::shared_ptr<Connection>& c) { connections_.erase(c); }

    // A fault that escaped the device and the handler it ran in: the server is the one process
    // holding the device's temporary root, so it reports the fault and goes on serving.
    void fault(const std::string& what) {
        err_ << "springboard-sim: serve: " << what << std::endl;
        std::string text = json::write(Json{{"type", "error"}, {"message", what}}, 0);
        for (auto& c : connections_) c->sendText(text);
    }

    bool hostOk(const std::string& host) const { return hostAllowed(host, options_.host, port_); }

private:
    // Runs a handler's work on the device; what it throws is reported instead of ending the process.
    template <class F>
    void guarded(F&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            fault(e.what());
        }
    }

    void accept() {
        acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;  // closed on the way out
            if (shortOfResources(ec)) {
                // The connection waits in the listen queue until a descriptor is free again.
                acceptRetry_.expires_after(kAcceptRetry);
                acceptRetry_.async_wait([this](beast::error_code ec) {
                    if (!ec) accept();
                });
                return;
            }
            // Any other error (a client that gave up before it was taken) concerns that one connection.
            if (!ec) {
                beast::error_code ignored;
                if (*httpStreams_ < kMaxHttpStreams)
                    serveHttp(openStream(std::move(socket)), std::make_shared<beast::flat_buffer>());
                else
                    socket.close(ignored);
            }
            accept();
        });
    }

    // Out of descriptors or memory: the process's shortage, not the connection's.
    static bool shortOfResources(const beast::error_code& ec) {
        if (ec.category() != boost::system::system_category()) return false;
        int e = ec.value();
        return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
    }

    // A plain HTTP connection, counted while it is open. The count is shared with the stream, as the
    // io_context may free a stream's last handler after the server is gone.
    std::shared_ptr<beast::tcp_stream> openStream(tcp::socket socket) {
        ++*httpStreams_;
        return {new beast::tcp_stream(std::move(socket)), [count = httpStreams_](beast::tcp_stream* s) {
                    delete s;
                    --*count;
                }};
    }

    // `buffer` holds what was read past the last request on this connection: a client may send its
    // next request before the answer to the last, and those bytes are that request's start.
    void serveHttp(std::shared_ptr<beast::tcp_stream> stream, std::shared_ptr<beast::flat_buffer> buffer) {
        auto parser = std::make_shared<http::request_parser<http::string_body>>();
        parser->header_limit(kMaxRequestBytes);
        parser->body_limit(kMaxRequestBytes);
        stream->expires_after(std::chrono::seconds(30));
        http::async_read(*stream, *buffer, *parser,
                         [this, stream, buffer, parser](beast::error_code ec, size_t) {
                             if (ec) return;
                             respond(stream, buffer, parser->release());
                         });
    }

    void respond(std::shared_ptr<beast::tcp_stream> stream, std::shared_ptr<beast::flat_buffer> buffer,
                 http::request<http::string_body> req) {
        std::string host(req[http::field::host]);
        std::string origin(req[http::field::origin]);
        bool upgrade = websocket::is_upgrade(req);
        // A page from elsewhere may still make a browser send requests here; they are refused
        // before anything is done, and a WebSocket must come from this server's own page.
        if (!hostOk(host) || (!origin.empty() && !originAllowed(origin, host)) || (upgrade && origin.empty()))
            return reply(stream, buffer, req, http::status::forbidden, "text/plain", "refused: not this server's page\n");
        if (upgrade) {
            if (std::string_view(req.target().data(), req.target().size()) != "/ws")
                return reply(stream, buffer, req, http::status::not_found, "text/plain", "not found\n");
            if (connections_.size() + handshaking_ >= kMaxPages)
                return reply(stream, buffer, req, http::status::service_unavailable, "text/plain",
                             "too many pages open on this device\n");
            stream->expires_never();
            websocket::stream<beast::tcp_stream> ws(std::move(*stream));
            auto c = std::make_shared<Connection>(std::move(ws), *this);
            ++handshaking_;
            c->start(std::move(req));
            return;
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return reply(stream, buffer, req, http::status::method_not_allowed, "text/plain", "GET only\n");
        std::string_view target(req.target().data(), req.target().size());
        target = target.substr(0, target.find('?'));
        if (target == "/") target = "/index.html";
        for (const PageAsset& a : pageAssets())
            if (a.path == target) return reply(stream, buffer, req, http::status::ok, a.contentType, a.bytes);
        reply(stream, buffer, req, http::status::not_found, "text/plain", "not found\n");
    }

    void reply(std::shared_ptr<beast::tcp_stream> stream, std::shared_ptr<beast::flat_buffer> buffer,
               const http::request<http::string_body>& req, http::status status, std::string_view type,
               std::string_view body) {
        auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
        res->set(http::field::server, "springboard-sim");
        res->set(http::field::content_type, std::string(type));
        res->set(http::field::cache_control, "no-store");
        res->set("X-Content-Type-Options", "nosniff");
        // The page loads only itself: no script, style or font from anywhere else.
        res->set("Content-Security-Policy",
                 "default-src 'self'; img-src 'self' blob: data:; connect-src 'self'; style-src 'self'; "
                 "script-src 'self'; frame-ancestors 'none'");
        res->keep_alive(req.keep_alive() && status == http::status::ok);
        if (req.method() != http::verb::head) res->body() = std::string(body);
        res->prepare_payload();
        if (req.method() == http::verb::head) res->content_length(body.size());
        http::async_write(*stream, *res, [this, stream, buffer, res](beast::error_code ec, size_t) {
            if (ec || !res->keep_alive()) {
                beast::error_code ignored;
                stream->socket().shutdown(tcp::socket::shutdown_send, ignored);
                return;
            }
            serveHttp(stream, buffer);
        });
    }

    void tick() {
        next_ = std::max(next_ + kTick, Clock::now());
        timer_.expires_at(next_);
        timer_.async_wait([this](beast::error_code ec) {
            if (ec) return;
            // A fault that recurs every tick is reported once, not 120 times a second.
            std::string was = std::move(tickFault_);
            tickFault_.clear();
            try {
                catchUp();
                publish(false);
            } catch (const std::exception& e) {
                tickFault_ = e.what();
                if (tickFault_ != was) fault(tickFault_);
            }
            tick();
        });
    }

    void catchUp() {
        auto now = Clock::now();
        live_.elapse(std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }

    void publish(bool force) {
        std::vector<std::string> messages = live_.takeBroadcasts();
        if (connections_.empty()) return;
        for (auto& c : connections_)
            for (const auto& m : messages) c->sendText(m);
        if (auto p = live_.picture(force)) encoder_.submit(std::move(*p));
    }

    void deliver(const std::shared_ptr<const std::string>& frame) {
        for (auto& c : connections_) c->sendFrame(frame);
    }

    // A frame on the wire: the virtual instant it shows (8 bytes, little-endian double), then the PNG.
    static std::shared_ptr<const std::string> pack(const Frame& f) {
        auto s = std::make_shared<std::string>(8 + f.png.size(), '\0');
        double t = f.time;
        std::memcpy(s->data(), &t, 8);
        std::memcpy(s->data() + 8, f.png.data(), f.png.size());
        return s;
    }

    asio::io_context& io_;
    LiveDevice& live_;
    const ServeOptions& options_;
    std::ostream& err_;
    tcp::acceptor acceptor_;
    asio::steady_timer acceptRetry_;
    asio::steady_timer timer_;
    asio::signal_set signals_;
    unsigned port_ = 0;
    Clock::time_point last_;
    Clock::time_point next_ = Clock::now();
    std::set<std::shared_ptr<Connection>> connections_;
    size_t handshaking_ = 0;
    std::shared_ptr<size_t> httpStreams_ = std::make_shared<size_t>(0);
    // The last tick's fault, empty when it went well.
    std::string tickFault_;
    // Last, so it stops first: no frame is handed over to a server being taken apart.
    FrameEncoder encoder_;
};

void Connection::start(http::request<http::string_body> request) {
    ws_.read_message_max(kMaxFrameBytes);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
        self->open_ = !ec;
        self->server_.handshaken(self, !ec);
        if (ec) return;
        self->read();
    });
}

void Connection::read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) {
            // Closed, or a message over the limit: the connection goes, the device stays.
            self->open_ = false;
            self->server_.left(self);
            return;
        }
        std::string text = beast::buffers_to_string(self->buffer_.data());
        self->buffer_.consume(self->buffer_.size());
        if (!self->ws_.got_text())
            self->sendText(R"({"type":"error","message":"messages are JSON text, not binary"})");
        else
            self->server_.received(self, text);
        self->read();
    });
}

void Connection::sendText(std::string text) {
    if (!open_) return;
    if (texts_.size() >= kMaxWaitingTexts) return close();
    texts_.push_back(std::make_shared<const std::string>(std::move(text)));
    writeNext();
}

void Connection::sendFrame(std::shared_ptr<const std::string> frame) {
    if (!open_) return;
    frame_ = std::move(frame);
    writeNext();
}

void Connection::writeNext() {
    if (writing_ || !open_) return;
    std::shared_ptr<const std::string> next;
    bool binary = false;
    if (!texts_.empty()) {
        next = std::move(texts_.front());
        texts_.pop_front();
    } else if (frame_) {
        next = std::move(frame_);
        frame_.reset();
        binary = true;
    } else {
        return;
    }
    writing_ = true;
    ws_.binary(binary);
    ws_.async_write(asio::buffer(*next), [self = shared_from_this(), next](beast::error_code ec, size_t) {
        self->writing_ = false;
        if (ec) {
            self->open_ = false;
            return;
        }
        self->writeNext();
    });
}

void Connection::close() {
    if (!open_) return;
    open_ = false;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
}

// The system's browser, when it has one.
void openBrowser(const std::string& url, std::ostream& out) {
    for (const char* program : {"xdg-open", "sensible-browser"}) {
        std::string path;
        const char* paths = std::getenv("PATH");
        std::string all = paths ? paths : "/usr/bin:/bin";
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            std::string candidate = all.substr(start, end - start) + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) {
                path = candidate;
                break;
            }
            start = end + 1;
        }
        if (path.empty()) continue;
        char* argv[] = {const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0) {
            out << "opened the page with " << program << '\n';
            return;
        }
    }
    out << "no browser to open here (neither xdg-open nor sensible-browser); open the address by hand\n";
}

}  // namespace

int serveCommand(const ServeOptions& options, std::ostream& out, std::ostream& err) {
    asio::io_context io;
    beast::error_code ec;
    auto address = asio::ip::make_address(options.host == "localhost" ? "127.0.0.1" : options.host, ec);
    if (ec) {
        err << "springboard-sim: --host: '" << options.host << "' is not an IP address\n";
        return 2;
    }
    if (options.port > 65535) {
        err << "springboard-sim: --port: " << options.port << " is not a port\n";
        return 2;
    }
    std::unique_ptr<LiveDevice> live;
    try {
        live = std::make_unique<LiveDevice>(options.live);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return 2;
    }
    std::unique_ptr<Server> server;
    try {
        server = std::make_unique<Server>(io, *live, options, tcp::endpoint(address, options.port), err);
    } catch (const boost::system::system_error& e) {
        err << "springboard-sim: cannot listen on " << options.host << ":" << options.port << ": " << e.code().message()
            << '\n';
        return 2;
    }
    std::string shown = address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    if (address.is_unspecified()) shown = address.is_v6() ? "[::1]" : "127.0.0.1";
    std::string url = "http://" + shown + ":" + std::to_string(server->port()) + "/";
    const auto& boot = live->session().plan().options();
    out << "springboard-sim: " << boot.profile << ", iOS " << boot.systemVersion << ", live at " << url << '\n'
        << "press Ctrl-C to stop" << std::endl;
    if (options.open) openBrowser(url, out);
    out.flush();
    server->start();
    // The handlers that drive the device guard themselves; this catches what any other lets through,
    // and the io_context goes on where it was.
    for (;;) {
        try {
            io.run();
            break;
        } catch (const std::exception& e) {
            server->fault(e.what());
        }
    }
    server.reset();
    live.reset();
    out << "springboard-sim: stopped" << std::endl;
    return 0;
}

}  // namespace sim::serve
