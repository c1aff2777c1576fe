#pragma once

#include "Utilities/PropertyList.h"

namespace Kestovar
{

// Bit mask of message categories. Every message of the games carries 16; a
// receiver that takes everything registers with 63.
typedef int MessageCategory;

// A broadcast message: category bits, an id within the category and named
// arguments. Senders fill mProperties after construction; receivers read it
// only during delivery.
class Message
{
public:
    Message(MessageCategory category, int id) : mCategory(category), mId(id) {}
    virtual ~Message() {}

    MessageCategory getCategory() const { return mCategory; }
    int getId() const { return mId; }

    MessageCategory mCategory;
    int mId;
    PropertyList mProperties;
};

} // namespace Kestovar
