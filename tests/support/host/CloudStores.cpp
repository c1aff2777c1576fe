/*
 * Opens two key-value stores on the same path and uses the second to observe and change what the
 * first sees. openStores has to run first, as the other methods dereference mOther.
 */
#include "support/host/CloudStores.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kestovar::Testing
{

void CloudStores::openStores()
{
    mStore = std::make_unique<Kestovar::Host::CloudKeyValueStore>(mFolder.file("cloud"));
    mOther = std::make_unique<Kestovar::Host::CloudKeyValueStore>(mFolder.file("cloud"));
    mOther->mChangeCallback = [this](const std::vector<std::string>&) { ++mWrites; };
}

void CloudStores::remoteWrites(const std::string& key, const std::string& value)
{
    mOther->setString(key, value);
    ASSERT_TRUE(mOther->synchronize());
}

int CloudStores::writes()
{
    mOther->poll();
    const int count = mWrites;
    // The next call then counts only changes reported after this one.
    mWrites = 0;
    return count;
}

std::string CloudStores::stored(const char* key)
{
    std::string value = "<none>";
    mOther->poll();
    mOther->getString(key, value);
    return value;
}

} // namespace Kestovar::Testing
