// A pass over a long list, a slice a frame.

#include "assets/SlicedPass.h"

#include "MainThreadQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace Ondrel::Assets
{
namespace
{

constexpr size_t kSlice = SlicedPass::kEntriesPerFrame;

// Each entry once, in order, a slice now and one each later frame; the end
// runs once, after the last. A pass dropped, or whose owner has gone, runs
// nothing more from the slices it had posted.
TEST(SlicedPass, WorksThroughAListASliceAFrame)
{
    Kestovar::Host::MainThreadQueue queue;
    auto pass = std::make_unique<SlicedPass>(&queue);
    std::vector<size_t> seen;
    int ends = 0;
    const size_t count = 2 * kSlice + 1;
    pass->start(
        count, [&](size_t i) { seen.push_back(i); }, [&] { ++ends; });
    EXPECT_EQ(seen.size(), kSlice) << "the first slice at once";
    EXPECT_TRUE(pass->running());
    queue.drain();
    EXPECT_EQ(seen.size(), 2 * kSlice);
    EXPECT_EQ(ends, 0);
    queue.drain();
    std::vector<size_t> all(count);
    std::iota(all.begin(), all.end(), size_t(0));
    EXPECT_EQ(seen, all);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(pass->running());
    queue.drain();
    EXPECT_EQ(ends, 1);

    // A short list is done within the call.
    pass->start(
        3, [&](size_t) {}, [&] { ++ends; });
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(queue.empty());

    for (const bool ownerGoes : {false, true})
    {
        SCOPED_TRACE(ownerGoes ? "the owner goes" : "stopped");
        seen.clear();
        pass->start(
            count, [&](size_t i) { seen.push_back(i); }, [&] { ++ends; });
        if (ownerGoes)
            pass.reset();
        else
            pass->stop();
        queue.drain();
        queue.drain();
        EXPECT_EQ(seen.size(), kSlice);
        EXPECT_EQ(ends, 2);
        if (!pass)
            pass = std::make_unique<SlicedPass>(&queue);
    }
}

// A pass started while one runs comes after it: the one under way, and the
// pass its end starts, are finished at once; their posted slices then find
// nothing left.
TEST(SlicedPass, APassStartedWhileOneRunsComesAfterIt)
{
    Kestovar::Host::MainThreadQueue queue;
    SlicedPass pass(&queue);
    std::string order;
    const size_t count = 2 * kSlice;
    const auto mark = [&order](char pass) {
        return [&order, pass](size_t i) {
            if (i == 0 || i + 1 == 2 * kSlice)
                order += pass;
        };
    };
    pass.start(count, mark('a'), [&] { pass.start(count, mark('b'), [&] { order += "B"; }); });
    EXPECT_EQ(order, "a");
    pass.start(count, mark('c'), [&] { order += "C"; });
    EXPECT_EQ(order, "aabbBc") << "a, then the b its end started, then c's first slice";
    queue.drain();
    EXPECT_EQ(order, "aabbBccC");
    queue.drain();
    EXPECT_EQ(order, "aabbBccC");
    EXPECT_FALSE(pass.running());
}

} // namespace
} // namespace Ondrel::Assets
