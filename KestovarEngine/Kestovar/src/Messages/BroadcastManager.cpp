/*
 * Delivers messages to registered receivers in the order they registered, until one of them
 * returns true. A receiver sees only messages whose category shares a bit with its mask. Receivers
 * may be removed while a delivery runs: each running delivery lists its position in
 * mActiveCursors, and _removeReceiver corrects those positions.
 */
#include "Messages/BroadcastManager.h"

#include <algorithm>

#include "Messages/MessageReceiver.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

BroadcastManager* BroadcastManager::mInstancePtr = nullptr;

BroadcastManager::BroadcastManager()
{
    Logger::printf("Kestovar", Logger::Debug, "BroadcastManager::BroadcastManager()\n");
}

BroadcastManager* BroadcastManager::getInstancePtr()
{
    if (!mInstancePtr)
    {
        mInstancePtr = new BroadcastManager();
    }
    return mInstancePtr;
}

void BroadcastManager::_addReceiver(MessageReceiver* receiver)
{
    Logger::printf("Kestovar", Logger::Debug, "BroadcastManager::_addReceiver( %p ) count %d\n",
                   static_cast<void*>(receiver), static_cast<int>(mReceivers.size()));
    mReceivers.push_back(receiver);
}

void BroadcastManager::_removeReceiver(MessageReceiver* receiver)
{
    Logger::printf("Kestovar", Logger::Debug, "BroadcastManager::_removeReceiver( %p )...\n",
                   static_cast<void*>(receiver));
    auto it = std::find(mReceivers.begin(), mReceivers.end(), receiver);
    if (it == mReceivers.end())
    {
        Logger::printf("Kestovar", Logger::Fatal, "not found!  new count %d\n", static_cast<int>(mReceivers.size()));
        return;
    }
    size_t removed = static_cast<size_t>(it - mReceivers.begin());
    mReceivers.erase(it);
    // A delivery whose next position lies after the removed entry steps back
    // one place, so the receiver that moved into the gap is neither skipped
    // nor offered the message a second time.
    for (size_t* cursor : mActiveCursors)
    {
        if (removed < *cursor)
        {
            --*cursor;
        }
    }
    Logger::printf("Kestovar", Logger::Debug, "found.  new count %d\n", static_cast<int>(mReceivers.size()));
}

void BroadcastManager::messageTx(const Message& message)
{
    messageTx(message, nullptr);
}

// Offers the message to the given receiver ahead of the others, provided it is registered and its
// mask matches. If it returns true, nobody else gets the message.
void BroadcastManager::messageTx(const Message& message, MessageReceiver* first)
{
    Logger::printf("Kestovar", Logger::Debug, "BroadcastManager::messageTx( cat:%d, id:%d )...\n", message.mCategory,
                   message.mId);

    // Position of the next receiver to offer the message to; registered so
    // that removals during the walk keep it in step.
    size_t next = 0;
    // Takes the cursor off the list on every way out, so no pointer to the local variable next
    // outlives the call.
    struct CursorGuard
    {
        std::vector<size_t*>& cursors;
        size_t* cursor;
        ~CursorGuard() { cursors.erase(std::find(cursors.begin(), cursors.end(), cursor)); }
    };
    mActiveCursors.push_back(&next);
    CursorGuard guard{mActiveCursors, &next};
    if (first != nullptr && std::find(mReceivers.begin(), mReceivers.end(), first) != mReceivers.end() &&
        (first->getCategoryMask() & message.mCategory) != 0)
    {
        if (first->messageRx(message))
        {
            return;
        }
    }
    else
    {
        // Cleared so that the loop skips just a receiver that has already been offered this
        // message.
        first = nullptr;
    }
    while (next < mReceivers.size())
    {
        MessageReceiver* receiver = mReceivers[next];
        // Moved on before the call, so a receiver that removes itself counts as passed. If B
        // leaves from A, B, C, next drops from 2 back to 1, where C now stands.
        ++next;
        if ((receiver->getCategoryMask() & message.mCategory) == 0 || receiver == first)
        {
            continue;
        }
        if (receiver->messageRx(message))
        {
            break;
        }
    }
}

} // namespace Kestovar
