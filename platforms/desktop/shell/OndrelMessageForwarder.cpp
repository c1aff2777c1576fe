/*
 * Subscribes to the engine's messages and hands each one to the view controller, whose answer it
 * returns unchanged.
 */
#include "OndrelMessageForwarder.h"

#include "OndrelViewController.h"

namespace Ondrel
{

OndrelMessageForwarder::OndrelMessageForwarder(OndrelViewController* controller)
    : Kestovar::MessageReceiver(kCategoryMask), mController(controller)
{
}

bool OndrelMessageForwarder::messageRx(const Kestovar::Message& message)
{
    return mController->messageRx(message);
}

} // namespace Ondrel
