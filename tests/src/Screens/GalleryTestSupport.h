#pragma once

// Fixtures for the collection galleries: the game-screen fixture (a phone's
// 320 x 480 points unless a test asks for another size) with a copy of the
// galleries' test database open as the main game's database, its achievements
// loaded, the silent audio output, and the progress statics the galleries
// read reset.

#include "support/game/GameScreenFixtures.h"

#include "support/engine/TempDatabase.h"
#include "support/host/ScopedEnv.h"

#include <memory>
#include <string>

namespace Kestovar
{
class Widget;
class Widget_Label;
} // namespace Kestovar

namespace Kestovar::Testing
{

class GalleryTest : public GameScreenTest
{
protected:
    explicit GalleryTest(int width = 320, int height = 480) : GameScreenTest(width, height) {}

    void SetUp() override;
    void TearDown() override;

    // Pushes a gallery and applies the push (the layout is built at once).
    void open(unsigned int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());
    Kestovar::Widget* widget(int id) const;
    // The properties of the last push of that screen the stack has queued;
    // null when none is queued.
    static const Kestovar::PropertyList* queuedPush(unsigned int screen);
    // How many times the achievement was reported to the platform.
    int reportsOf(const std::string& achievement) const;

    bool sql(const std::string& statement) const { return mDatabase->exec(statement); }
    std::string scalar(const std::string& query) const { return mDatabase->scalar(query); }

private:
    Kestovar::Testing::ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
    std::unique_ptr<Kestovar::Testing::TempDatabase> mDatabase;
};

// The brightness of a pixel: the sum of its red, green and blue.
int brightness(const Rgba& colour);

// Checks a label's text fitted from the scale `formula`: drawn at the
// label's scale it stays within the label's box, and that scale is the
// formula's whenever the text, wrapped to the label's width at it, fits
// there; else smaller.
void expectFittedFrom(const Kestovar::Widget_Label* label, float formula);

} // namespace Kestovar::Testing
