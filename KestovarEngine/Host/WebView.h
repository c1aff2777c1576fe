#pragma once

// The host's web view. This platform has none: the stand-in records what it
// is asked to show (loads and scripts), writes each page to a file in the
// user folder, hands a requested page to the link opener (which opens it
// only with --open-links and only on its allowed hosts), and, when made for
// a run, reports itself closed after each load so the frame loop goes on.
// Tests drive the rest: a tapped link, a finished or a failed load.

#include "LinkOpener.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kestovar::Host
{

struct WebRequest
{
    std::string url;
    std::map<std::string, std::string> headers;
    // Seconds; 0: the platform's default.
    double timeoutSeconds = 0;
};

enum class WebNavigationType
{
    LinkClicked,
    Other,
};

class WebView;

// Every call has a default that allows the load and does nothing.
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoad(WebView&, const WebRequest&, WebNavigationType) { return true; }
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    virtual void didFailLoad(WebView&, const std::string& /*error*/) {}
};

struct WebViewOptions
{
    // Where pages are written ("webview.html"); empty: not written.
    std::filesystem::path pageFolder;
    // Requested pages go here; none: only recorded.
    LinkOpener* opener = nullptr;
    // Report closed after each load (a run); tests leave it off.
    bool closeAfterLoad = false;
};

class WebView
{
public:
    struct Load
    {
        bool html = false;
        WebRequest request;  // for a requested page
        std::string content; // for an HTML text
        std::string baseURL;
    };

    explicit WebView(WebViewOptions options = {}) : mOptions(std::move(options)) {}

    void setDelegate(WebViewDelegate* delegate) { mDelegate = delegate; }
    WebViewDelegate* delegate() const { return mDelegate; }
    // Called when the view reports itself closed.
    void setClosedHandler(std::function<void()> handler) { mClosedHandler = std::move(handler); }

    void loadRequest(const WebRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // Records the script; the stand-in runs nothing and answers "".
    std::string stringByEvaluatingJavaScript(const std::string& script);
    void stopLoading() { ++mStops; }

    // Test and stand-in drive: a tapped link (asks the delegate; true when
    // the load goes ahead, which is then recorded), the end of the current
    // load, a failure.
    bool tapLink(const std::string& url);
    void finishLoad();
    void failLoad(const std::string& error);

    const std::vector<Load>& loads() const { return mLoads; }
    const std::vector<std::string>& scripts() const { return mScripts; }
    int stops() const { return mStops; }
    bool closed() const { return mClosed; }
    // The file the last page was written to; empty when none.
    const std::filesystem::path& pageFile() const { return mPageFile; }

private:
    void started(const Load& load);

    WebViewOptions mOptions;
    WebViewDelegate* mDelegate = nullptr;
    std::function<void()> mClosedHandler;
    std::vector<Load> mLoads;
    std::vector<std::string> mScripts;
    int mStops = 0;
    bool mClosed = false;
    std::filesystem::path mPageFile;
};

} // namespace Kestovar::Host
