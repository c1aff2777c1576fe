#pragma once

// What both games' level-result popups do alike: numbers that count up on a
// label or a button, a key that acts only once, and the queue of social posts
// handed to the shell one at a time.

#include "Utilities/PropertyList.h"

#include <string>
#include <vector>

namespace Kestovar
{
class Widget;
}

namespace GameKit
{

// The value a count shows `elapsed` seconds after it started, counting up to
// `target` at `rate` units per second and stopping there; 0 for a target of
// 0 or less, and before the count starts.
int countedValue(int target, int rate, float elapsed);

// Shows a number on a label (its text) or a push button (its text, with its
// font resized to fit); other widgets and null are left alone.
void showCount(Kestovar::Widget* widget, int value);

// A flag that lets one call through: the first `take` returns true, every
// later one false.
class OnceFlag
{
public:
    bool take()
    {
        const bool first = !mTaken;
        mTaken = true;
        return first;
    }
    bool taken() const { return mTaken; }

private:
    bool mTaken = false;
};

// One social post of a result: "ActionType", "ObjectType", "ObjectTitle",
// "AlbumName", "PhotoCaption" and "Locale" (the current language's code).
Kestovar::PropertyList socialAction(const char* actionType, const char* objectType, const std::string& title,
                                    const std::string& album, int photoCaption);

// The posts of one result, published in order: the shell is handed one post,
// and the next once it reports the previous one published.
class SocialQueue
{
public:
    void add(Kestovar::PropertyList action) { mActions.push_back(std::move(action)); }
    bool empty() const { return mActions.empty(); }
    std::size_t size() const { return mActions.size(); }
    void clear()
    {
        mActions.clear();
        mIndex = -1;
    }
    // Starts again before the first post.
    void rewind() { mIndex = -1; }
    // Whether a post was handed out and the queue still holds it.
    bool inFlight() const { return mIndex >= 0 && mIndex < static_cast<int>(mActions.size()); }
    int index() const { return mIndex; }

    // Moves to the next post and writes it into `action` (true); past the
    // last one the queue empties (false).
    bool next(Kestovar::PropertyList& action);

private:
    std::vector<Kestovar::PropertyList> mActions;
    int mIndex = -1;
};

} // namespace GameKit
