/*
 * Numbers outgoing requests from one process-wide counter and recognises their answers by looking
 * the number up in the object's own set, so an answer counts only for the object that issued its
 * token.
 */
#include "GameKit/RequestTokens.h"

namespace GameKit
{

namespace
{
// The last token handed out in this process; 0 is never a token.
int sLastToken = 0;
} // namespace

int RequestTokens::issue()
{
    // After 0x7fffffff the count restarts at 1, which avoids signed overflow and never yields 0.
    sLastToken = sLastToken >= 0x7fffffff ? 1 : sLastToken + 1;
    mAwaiting.insert(sLastToken);
    return sLastToken;
}

int RequestTokens::stamp(Kestovar::PropertyList& request)
{
    const int token = issue();
    request.setValueForKey(KEY, Kestovar::Property(token));
    return token;
}

bool RequestTokens::claim(const Kestovar::Message& message)
{
    return mAwaiting.erase(tokenOf(message)) != 0;
}

bool RequestTokens::awaits(const Kestovar::Message& message) const
{
    return awaits(tokenOf(message));
}

int RequestTokens::tokenOf(const Kestovar::Message& message)
{
    return tokenOf(message.mProperties);
}

int RequestTokens::tokenOf(const Kestovar::PropertyList& properties)
{
    if (!properties.keyExists(KEY))
    {
        return 0;
    }
    const int token = properties[KEY].asInt();
    // Negative values read as 0, which is never in mAwaiting, so claim and awaits refuse them.
    return token > 0 ? token : 0;
}

} // namespace GameKit
