#pragma once

// Outside links (web pages, store pages, the maker's sites). Every link is
// logged; with `openInBrowser` set (the shells' --open-links) and a desktop
// session present (DISPLAY or WAYLAND_DISPLAY), it is also handed to
// xdg-open, as one argument and without a shell. Only https links to the
// hosts of an allow-list (a setting of the services) are accepted: a link
// text can come from a downloaded text table, and no other scheme (http:,
// file:, custom application schemes) and no other site is opened from here.

#include "Environment.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Host
{

struct LinkOpenerOptions
{
    bool openInBrowser = false;
    // Host names (any case, without port) whose https pages may open.
    std::vector<std::string> allowedHosts;
    EnvironmentLookup environment = systemEnvironment;
    // Starts a program with these arguments and does not wait; empty: the
    // real xdg-open. Tests replace it.
    std::function<bool(const std::vector<std::string>& arguments)> launch;
};

class LinkOpener
{
public:
    explicit LinkOpener(LinkOpenerOptions options = {});

    // Whether a link can be opened at all: an https link to an allowed host
    // (no application on this machine answers the phone applications' own
    // schemes).
    bool canOpen(const std::string& url) const;

    // The host of an https link ("Example.org:8443" for
    // "https://Example.org:8443/a"); empty for any other link or one that
    // names a user.
    static std::string httpsHost(const std::string& url);
    // A list of host names separated by commas or blanks.
    static std::vector<std::string> hostList(const std::string& text);

    // Logs the link and, when allowed, opens it. False for a link that
    // canOpen refuses.
    bool open(const std::string& url);

    // Replaces the allow-list.
    void setAllowedHosts(std::vector<std::string> hosts) { mOptions.allowedHosts = std::move(hosts); }
    const std::vector<std::string>& allowedHosts() const { return mOptions.allowedHosts; }

    // Every link accepted so far, in order.
    const std::vector<std::string>& opened() const { return mOpened; }

private:
    bool desktopSession() const;

    LinkOpenerOptions mOptions;
    std::vector<std::string> mOpened;
};

} // namespace Kestovar::Host
