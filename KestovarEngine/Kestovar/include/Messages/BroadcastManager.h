#pragma once

#include <cstddef>
#include <vector>

#include "Messages/Message.h"

namespace Kestovar
{

class MessageReceiver;

// Process-wide message bus. Delivery is synchronous, in registration order,
// and stops at the first receiver that handles the message. Receivers may be
// created or destroyed during a delivery (also by nested deliveries): a new
// receiver is offered the message when the walk reaches it, a removed one is
// never called again, and no receiver is offered one message twice.
class BroadcastManager
{
public:
    static BroadcastManager* getInstancePtr();

    // The sender keeps the message; receivers may read it only during the call.
    void messageTx(const Message& message);
    // The same, offering the message to `first` (when it is registered and
    // listens to the category) before the others: an answer reaches the one
    // that asked for it before anyone else can take it.
    void messageTx(const Message& message, MessageReceiver* first);

    // Registration, used only by MessageReceiver's constructor and destructor.
    void _addReceiver(MessageReceiver* receiver);
    void _removeReceiver(MessageReceiver* receiver);

    size_t getReceiverCount() const { return mReceivers.size(); }

private:
    BroadcastManager();
    BroadcastManager(const BroadcastManager&) = delete;
    BroadcastManager& operator=(const BroadcastManager&) = delete;

    static BroadcastManager* mInstancePtr;

    std::vector<MessageReceiver*> mReceivers;
    // Positions of the receivers being called by the deliveries in progress,
    // innermost last; kept in step when the list shrinks under them.
    std::vector<size_t*> mActiveCursors;
};

} // namespace Kestovar
