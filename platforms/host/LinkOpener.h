#pragma once

// Outside links (web pages, store pages, the maker's sites). Every link is
// logged; with `openInBrowser` set (the shells' --open-links) and a desktop
// session present (DISPLAY or WAYLAND_DISPLAY), it is also handed to
// xdg-open, as one argument and without a shell. Only http and https links
// are accepted: a link text can come from a downloaded text table, and no
// other scheme (file:, custom application schemes) is opened from here.

#include "host/Environment.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Host
{

struct LinkOpenerOptions
{
    bool openInBrowser = false;
    EnvironmentLookup environment = systemEnvironment;
    // Starts a program with these arguments and does not wait; empty: the
    // real xdg-open. Tests replace it.
    std::function<bool(const std::vector<std::string>& arguments)> launch;
};

class LinkOpener
{
public:
    explicit LinkOpener(LinkOpenerOptions options = {});

    // Whether a link of this kind can be opened at all: true for http and
    // https, false for every other scheme (no application on this machine
    // answers the phone applications' own schemes).
    bool canOpen(const std::string& url) const;

    // Logs the link and, when allowed, opens it. False for a link that
    // canOpen refuses.
    bool open(const std::string& url);

    // Every link accepted so far, in order.
    const std::vector<std::string>& opened() const { return mOpened; }

private:
    bool desktopSession() const;

    LinkOpenerOptions mOptions;
    std::vector<std::string> mOpened;
};

} // namespace Kestovar::Host
