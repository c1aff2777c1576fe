/*
 * Ties registration with BroadcastManager to an object's lifetime: constructing adds the receiver
 * and destroying removes it. The default handler returns false, so the message goes on to the next
 * receiver.
 */
#include "Messages/MessageReceiver.h"

#include "Messages/BroadcastManager.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

MessageReceiver::MessageReceiver(MessageCategory categoryMask) : mCategoryMask(categoryMask)
{
    BroadcastManager::getInstancePtr()->_addReceiver(this);
}

MessageReceiver::~MessageReceiver()
{
    Logger::printf("Kestovar", Logger::Debug, "MessageReceiver::~MessageReceiver()\n");
    BroadcastManager::getInstancePtr()->_removeReceiver(this);
}

bool MessageReceiver::messageRx(const Message& message)
{
    (void)message;
    return false;
}

} // namespace Kestovar
