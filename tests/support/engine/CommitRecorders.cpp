#include "support/engine/CommitRecorders.h"

#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Text/TextManager.h"

namespace Kestovar::Testing
{

bool MessageRecorder::messageRx(const Message& message)
{
    sent.push_back({message.mId, message.mProperties});
    return false;
}

std::vector<SentMessage> MessageRecorder::withId(int id) const
{
    std::vector<SentMessage> found;
    for (const SentMessage& message : sent)
    {
        if (message.id == id)
        {
            found.push_back(message);
        }
    }
    return found;
}

// Keeps what a commit asked for and creates no transition.
class TransitionRecorder::Loader : public Callback
{
public:
    explicit Loader(std::vector<StartedTransition>& started) : mStarted(started) {}
    void invoke(void* data) override
    {
        auto* request = static_cast<TransitionLoadRequest*>(data);
        mStarted.push_back({request->name, 0.0f, PropertyList()});
        request->transition = new Recorded(mStarted.back());
    }

private:
    class Recorded : public Transition
    {
    public:
        explicit Recorded(StartedTransition& record) : mRecord(record) {}
        void setup(float duration) override { mRecord.duration = duration; }
        void setup(float duration, const PropertyList& properties) override
        {
            mRecord.duration = duration;
            mRecord.properties = properties;
        }

    private:
        StartedTransition& mRecord;
    };

    std::vector<StartedTransition>& mStarted;
};

TransitionRecorder::TransitionRecorder(std::vector<StartedTransition>& started) : mCallback(new Loader(started))
{
    auto& loaders = TransitionLoader::mTransitionFunctions;
    // The front position lets this loader be asked before those already registered.
    loaders.insert(loaders.begin(), mCallback);
}

TransitionRecorder::~TransitionRecorder()
{
    auto& loaders = TransitionLoader::mTransitionFunctions;
    for (auto it = loaders.begin(); it != loaders.end(); ++it)
    {
        // Matched by pointer rather than by position, since another loader may have been put in
        // front meanwhile. The loop ends at the erase, which invalidates the iterator.
        if (it->get() == mCallback.get())
        {
            loaders.erase(it);
            break;
        }
    }
}

std::vector<std::string> queueSummary()
{
    std::vector<std::string> summary;
    for (const ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
    {
        switch (op.operation)
        {
            case SO_Push: summary.push_back("push " + std::to_string(op.name)); break;
            case SO_Swap: summary.push_back("swap " + std::to_string(op.name)); break;
            default:
                // Any operation other than a push or swap is summed up as a pop, and the special
                // count tells "popAll" from "pop".
                summary.push_back(op.count == ScreenManager::ScreenOperationDetails::kAllScreens ? "popAll" : "pop");
                break;
        }
    }
    return summary;
}

void loadTextTable(const std::string& rows, const std::string& header)
{
    // With the header "ENGLISH\tJAPANESE" the first line becomes "TEXT_ID\tENGLISH\tJAPANESE", so
    // each row needs its texts in that column order.
    const std::string table = "TEXT_ID\t" + header + "\n" + rows;
    TextManager::mLanguagesToLoad.clear();
    TextManager::parseScriptTable(table.data(), table.size());
}

} // namespace Kestovar::Testing
