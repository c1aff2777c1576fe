/*
 * Keeps a record of loads and scripts in place of showing them. The three ways to begin a load
 * meet in started, which records it before telling the delegate. With closeAfterLoad, loadRequest
 * and loadHTMLString also finish the load, so the delegate and the closed handler run before they
 * return.
 */
#include "WebView.h"

#include "AtomicFile.h"
#include "HostLog.h"

namespace Kestovar::Host
{

void WebView::loadRequest(const WebRequest& request)
{
    // A refused request leaves no record and never reaches the opener.
    if (mDelegate && !mDelegate->shouldStartLoad(*this, request, WebNavigationType::Other))
        return;
    Load load;
    load.request = request;
    started(load);
    if (mOptions.opener)
        mOptions.opener->open(request.url);
    if (mOptions.closeAfterLoad)
        finishLoad();
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    Load load;
    load.html = true;
    load.content = html;
    load.baseURL = baseURL;
    started(load);
    if (!mOptions.pageFolder.empty())
    {
        std::string error;
        const auto file = mOptions.pageFolder / "webview.html";
        std::error_code ec;
        std::filesystem::create_directories(mOptions.pageFolder, ec);
        // If the folder could not be made, the write fails and is logged. mPageFile then keeps its
        // earlier value.
        if (writeFileAtomically(file, html, error, 0600))
            mPageFile = file;
        else
            hostLog(LogLevel::Error, "web view: the page was not written: " + error);
    }
    if (mOptions.closeAfterLoad)
        finishLoad();
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script)
{
    mScripts.push_back(script);
    return {};
}

bool WebView::tapLink(const std::string& url)
{
    WebRequest request;
    request.url = url;
    if (mDelegate && !mDelegate->shouldStartLoad(*this, request, WebNavigationType::LinkClicked))
        return false;
    Load load;
    load.request = request;
    started(load);
    return true;
}

void WebView::started(const Load& load)
{
    mLoads.push_back(load);
    // Reopens the view, so finishLoad can report closed once for this load.
    mClosed = false;
    if (mDelegate)
        mDelegate->didStartLoad(*this);
}

void WebView::finishLoad()
{
    if (mDelegate)
        mDelegate->didFinishLoad(*this);
    if (mOptions.closeAfterLoad && !mClosed)
    {
        // Set before the handler runs, so a finishLoad from inside it does not report closed
        // again.
        mClosed = true;
        if (mClosedHandler)
            mClosedHandler();
    }
}

void WebView::failLoad(const std::string& error)
{
    if (mDelegate)
        mDelegate->didFailLoad(*this, error);
}

} // namespace Kestovar::Host
