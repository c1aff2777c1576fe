#pragma once

// The receiver through which every message reaches the sibling program's
// dispatcher (ZorritGameViewController::messageRx). It takes every category
// (mask 63) and is registered before the first screen, so it hears each
// message first: true stops the message, false lets the screens see it too.

#include "Messages/MessageReceiver.h"

namespace Zorrit
{

class ZorritGameViewController;

class ZorritGameMessageForwarder : public Kestovar::MessageReceiver
{
public:
    static constexpr Kestovar::MessageCategory kCategoryMask = 63;

    explicit ZorritGameMessageForwarder(ZorritGameViewController* controller)
        : MessageReceiver(kCategoryMask), mController(controller)
    {
    }

    bool messageRx(const Kestovar::Message& message) override;

private:
    ZorritGameViewController* mController;
};

} // namespace Zorrit
