#pragma once

#include "Messages/Message.h"

namespace Kestovar
{

// Base for anything that listens to broadcasts. A receiver is registered with
// the BroadcastManager from the end of its construction to the start of its
// destruction, and is offered messages whose category shares a bit with its
// mask, in the order receivers were created.
class MessageReceiver
{
public:
    explicit MessageReceiver(MessageCategory categoryMask);
    virtual ~MessageReceiver();

    // True when this receiver handled the message; no later receiver sees it.
    virtual bool messageRx(const Message& message);

    MessageCategory getCategoryMask() const { return mCategoryMask; }

protected:
    MessageCategory mCategoryMask;

private:
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;
};

} // namespace Kestovar
