#pragma once

// Outside links (web pages, store pages, the maker's sites). Every link is
// printed for the person running the program ("link: URL"); with
// `openInBrowser` set (the shells' --open-links) and a desktop session
// present (DISPLAY or WAYLAND_DISPLAY), it is also handed to xdg-open, as
// one argument and without a shell. When no browser can be opened that way
// (no desktop session, no xdg-open), the program says so once. Only https links to the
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
    // Whether a program of this name can be started (found on PATH); empty:
    // looked for on the environment's PATH. Tests replace it.
    std::function<bool(const std::string& program)> installed;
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

    // Prints the link and, when allowed, opens it. False for a link that
    // canOpen refuses.
    bool open(const std::string& url);

    // Why links asked to open in a browser cannot be opened here; empty when
    // they can, or when opening them was not asked for.
    std::string browserMissing() const;
    // Says once, on the console, that no browser can be opened, when opening
    // links was asked for and browserMissing() gives a reason.
    void reportMissingBrowser();

    // Replaces the allow-list.
    void setAllowedHosts(std::vector<std::string> hosts) { mOptions.allowedHosts = std::move(hosts); }
    const std::vector<std::string>& allowedHosts() const { return mOptions.allowedHosts; }

    // Every link accepted so far, in order.
    const std::vector<std::string>& opened() const { return mOpened; }

private:
    bool desktopSession() const;

    void sayNoBrowser(const std::string& why);

    LinkOpenerOptions mOptions;
    std::vector<std::string> mOpened;
    bool mSaidNoBrowser = false;
};

} // namespace Kestovar::Host
