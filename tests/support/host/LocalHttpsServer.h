#pragma once

// An HTTPS server on 127.0.0.1 for tests of the programs' downloads: it
// listens on a port of the system's choosing, with a throw-away certificate
// for "127.0.0.1" and "localhost" made at start (its file is `caFile()`, for
// the client to trust), and answers the paths a test gives it. It stops when
// it goes.
//
//   LocalHttpsServer server;
//   server.serve("/a.png", pngBytes, "image/png");
//   fetch(server.url("/a.png"), server.caFile());

#include "support/host/TempFolder.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace httplib
{
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace Kestovar::Testing
{

class LocalHttpsServer
{
public:
    // `threads`: how many requests it serves at once (a handler that holds
    // its answer keeps one); 0: cpp-httplib's default.
    explicit LocalHttpsServer(size_t threads = 0);
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    // False when the certificate or the server could not be made.
    bool running() const { return mPort > 0; }
    int port() const { return mPort; }
    // "https://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;
    const std::string& caFile() const { return mCaFile; }

    // Answers GET `path` with the body; call before the requests.
    void serve(const std::string& path, const std::string& body, const std::string& type);
    // Answers GET `path` (a regular expression, as cpp-httplib takes it)
    // through the handler, on the server's threads; call before the requests.
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    void handle(const std::string& path, Handler handler);
    // The same for POST.
    void handlePost(const std::string& path, Handler handler);

private:
    TempFolder mFolder;
    std::string mCaFile;
    std::unique_ptr<httplib::SSLServer> mServer;
    std::thread mThread;
    int mPort = 0;
};

// Writes a self-signed certificate for 127.0.0.1 and localhost and its key
// as PEM files; false when OpenSSL fails.
bool makeSelfSignedCertificate(const std::string& certificateFile, const std::string& keyFile);

} // namespace Kestovar::Testing
