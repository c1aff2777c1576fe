#pragma once

// The sibling game's platform requests that both of its shells serve alike:
// the launcher's bridge inside the main game and the sibling game's own
// program. Each shell hands a request here first, with the services it has
// (a host of ZorritDemoAppDelegate), and serves the rest of its column itself.
// Replies are broadcast from inside the request's own delivery.

#include "ZorritLauncher.h"

#include "Utilities/PropertyList.h"

namespace Kestovar
{
class Message;
}

namespace Ondrel
{

// True when the id is one of the shared requests; `handled` then says whether
// the shell reports it handled. `host` may be null: every service is then
// missing and the status replies report 0.
bool serveSharedPlatformRequest(const Kestovar::Message& message, ZorritDemoAppDelegate* host, bool& handled);

// Broadcasts a reply of the sibling numbering (category 16).
void broadcastSiblingReply(int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());

} // namespace Ondrel
