#pragma once

// The selection screens' tests: the menus' fixture with the pack and level
// rows of the shipped database replaced by each test's own.

#include "MenuTestSupport.h"

#include "Utilities/PropertyList.h"

#include <string>

namespace Kestovar::Testing
{

class SelectTest : public MenuTest
{
protected:
    void SetUp() override;

    // Empties LevelPackInfo and LevelInfo, then runs the SQL (the test's rows).
    void useRows(const std::string& sql) const;
    // The properties of the last queued push of that screen; null when none
    // is queued.
    static const Kestovar::PropertyList* queuedPush(unsigned int screen);
    // The text the texts table gives the selection screens' keys in tests.
    static void loadSelectTexts();
};

} // namespace Kestovar::Testing
