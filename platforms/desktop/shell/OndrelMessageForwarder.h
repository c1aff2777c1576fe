#pragma once

// The engine receiver through which every game message reaches the view
// controller's dispatcher. It takes every category (mask 63) and answers what
// the dispatcher answers: true stops the message, false lets the receivers
// registered after it (the screens) see it too.

#include "Messages/MessageReceiver.h"

namespace Ondrel
{

class OndrelViewController;

class OndrelMessageForwarder : public Kestovar::MessageReceiver
{
public:
    static constexpr Kestovar::MessageCategory kCategoryMask = 63;

    explicit OndrelMessageForwarder(OndrelViewController* controller);

    bool messageRx(const Kestovar::Message& message) override;

private:
    OndrelViewController* mController;
};

} // namespace Ondrel
