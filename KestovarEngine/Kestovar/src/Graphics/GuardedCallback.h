#pragma once

#include "Containers/GuardedMemberCallback.h"
#include "IO/FileManager.h"

namespace Kestovar
{

// For read callbacks whose receiver is gone: the buffer still has to be freed.
inline void freeReadBuffer(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    delete[] params->buffer;
    params->buffer = nullptr;
}

} // namespace Kestovar
