/*
 * Makes a self-signed certificate with OpenSSL, starts a cpp-httplib TLS server with it on a
 * loopback port and registers the answers tests ask for. The constructor goes through steps that
 * can each end it early: write the PEM files, load them into the server, bind, then listen on a
 * thread of its own. The port is stored only after the bind, so it stays 0 after an early return.
 * `serve`, `handle` and `handlePost` add routes to the server object the constructor made, so a
 * test checks `running()` before it calls them.
 */
#include "support/host/LocalHttpsServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>

namespace Kestovar::Testing
{

namespace
{

// The certificate is both issuer and subject in the context, as it signs itself. False when
// OpenSSL cannot read the value or add the extension.
bool addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// A null `certificate` selects the key, which is written without encryption.
bool writePem(const std::string& file, X509* certificate, EVP_PKEY* key)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return false;
    const bool ok = certificate ? PEM_write_X509(out, certificate) == 1
                                : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose flushes the buffered bytes, so its failure counts as a failed write. It stands first
    // so that the file is closed even when the PEM write failed.
    return std::fclose(out) == 0 && ok;
}

} // namespace

bool makeSelfSignedCertificate(const std::string& certificateFile, const std::string& keyFile)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool ok = key && certificate;
    if (ok)
    {
        // X.509 counts versions from zero: 2 means v3, the one that allows extensions.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // The start lies a minute back, so a client with a slightly slow clock does not find the
        // certificate not valid yet.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(certificate, name);
        // The signature covers the extensions, so both go in before signing, and the files are
        // written last. The first failure skips the rest.
        ok = addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
             addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE") &&
             X509_sign(certificate, key, EVP_sha256()) > 0 && writePem(certificateFile, certificate, nullptr) &&
             writePem(keyFile, nullptr, key);
    }
    // Both calls accept null, so this also cleans up after a failed creation.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return ok;
}

LocalHttpsServer::LocalHttpsServer(size_t threads)
{
    const std::string certificate = mFolder.file("server.pem");
    const std::string key = mFolder.file("server.key");
    if (!makeSelfSignedCertificate(certificate, key))
        return;
    mCaFile = certificate;
    mServer = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    if (!mServer->is_valid())
        return;
    // The server calls this factory when it starts listening, so it must be set before the thread
    // below starts.
    if (threads > 0)
        mServer->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    const int port = mServer->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return;
    mPort = port;
    mThread = std::thread([this] { mServer->listen_after_bind(); });
    // Stopping a server that has not started listening yet does nothing, and
    // the listening thread would then never end: wait until it listens.
    for (int i = 0; i < 5000 && !mServer->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpsServer::~LocalHttpsServer()
{
    // `stop` makes the listening call return, which lets the join end. The thread must be joined
    // before the members go, as destroying a joinable std::thread ends the program.
    if (mServer)
        mServer->stop();
    if (mThread.joinable())
        mThread.join();
}

std::string LocalHttpsServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(mPort) + path;
}

void LocalHttpsServer::serve(const std::string& path, const std::string& body, const std::string& type)
{
    // Body and type are captured by value: the lambda runs later, on the server's threads, when
    // the caller's strings may be gone.
    mServer->Get(path, [body, type](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, type.c_str());
    });
}

} // namespace Kestovar::Testing

namespace Kestovar::Testing
{

void LocalHttpsServer::handle(const std::string& path, Handler handler)
{
    mServer->Get(path, [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        handler(request, response);
    });
}

} // namespace Kestovar::Testing

namespace Kestovar::Testing
{

void LocalHttpsServer::handlePost(const std::string& path, Handler handler)
{
    mServer->Post(path, [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        handler(request, response);
    });
}

} // namespace Kestovar::Testing
