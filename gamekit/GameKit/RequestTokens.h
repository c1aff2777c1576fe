#pragma once

#include "Messages/Message.h"
#include "Utilities/PropertyList.h"

#include <set>

namespace GameKit
{

// Answers reach only whoever asked, in both games. A request that expects an answer (a
// dialogue pushed for a question, a query to the shell) carries a token under
// the key "Token", beside the small "ID" the messages use; the answer carries
// the same token back. Each asker keeps the tokens it handed out and acts only
// on an answer that carries one of them, once.
//
// Tokens are unique within the process: two askers never hold the same one.
class RequestTokens
{
public:
    static constexpr const char* KEY = "Token";

    // A new token, remembered as awaiting its answer.
    int issue();
    // Issues a token and writes it into the request's properties.
    int stamp(Kestovar::PropertyList& request);

    // Whether the message carries a token of ours that still awaits its
    // answer; the token is then spent, so a second answer is refused.
    bool claim(const Kestovar::Message& message);
    // The same test without spending the token.
    bool awaits(const Kestovar::Message& message) const;
    bool awaits(int token) const { return mAwaiting.count(token) != 0; }
    // Forgets every token: later answers to them are refused.
    void clear() { mAwaiting.clear(); }
    bool empty() const { return mAwaiting.empty(); }

    // The token a message or a property list carries; 0 (never issued) when
    // it carries none.
    static int tokenOf(const Kestovar::Message& message);
    static int tokenOf(const Kestovar::PropertyList& properties);

private:
    std::set<int> mAwaiting;
};

} // namespace GameKit
