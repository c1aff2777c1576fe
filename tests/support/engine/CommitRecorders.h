#pragma once

// Recorders for tests of what a game's screens and stores ask of the engine:
// the category-16 messages they send, the transitions their commits start
// (recorded, none made), the queued screen operations in short, and a text
// table loaded from a string.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/PropertyList.h"

#include <string>
#include <vector>

namespace Kestovar::Testing
{

struct SentMessage
{
    int id;
    Kestovar::PropertyList properties;
};

// Records every category-16 message and leaves it unhandled.
class MessageRecorder : public Kestovar::MessageReceiver
{
public:
    MessageRecorder() : MessageReceiver(16) {}
    bool messageRx(const Kestovar::Message& message) override;

    std::vector<SentMessage> sent;
    std::vector<SentMessage> withId(int id) const;
};

// A transition started by a commit: its number, length and properties.
struct StartedTransition
{
    unsigned int name;
    float duration;
    Kestovar::PropertyList properties;
};

// Stands first among the transition loaders while it lives: every transition
// a commit asks for is recorded into `started` and stands in for the real
// one, which draws nothing. `started` must not move while a recorded
// transition lives (reserve it).
class TransitionRecorder
{
public:
    explicit TransitionRecorder(std::vector<StartedTransition>& started);
    ~TransitionRecorder();
    TransitionRecorder(const TransitionRecorder&) = delete;
    TransitionRecorder& operator=(const TransitionRecorder&) = delete;

private:
    class Loader;
    Kestovar::SharedPtr<Kestovar::Callback> mCallback;
};

// The screen manager's queue in short: "popAll", "pop", "push 1", "swap 2".
std::vector<std::string> queueSummary();

// Loads a text table: "KEY\tText\n" rows under the language columns named in
// the header ("ENGLISH", "ENGLISH\tJAPANESE").
void loadTextTable(const std::string& rows, const std::string& header = "ENGLISH");

} // namespace Kestovar::Testing
