#pragma once

// What tests read of a label as it is drawn: whether its text lies whole
// within the label's box, and on how many lines.

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/Widget_Label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Kestovar::Testing
{

// Checks that the label's text, at the scale it is drawn, lies whole within
// its box on `lines` lines.
inline void expectWholeWithinItsBox(const Widget_Label& label, int lines)
{
    ASSERT_TRUE(label.mFont != nullptr);
    const std::string& text = label.getText();
    const Vector2 drawn = label.mFont->measureString(text, label.mCurrentTextScale);
    EXPECT_LE(drawn.x, label.getSize().x + 0.5f) << text;
    EXPECT_LE(drawn.y, label.getSize().y + 0.5f) << text;
    int counted = 0;
    for (size_t start = 0; start <= text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        counted += end > start ? 1 : 0;
        start = end + 1;
    }
    EXPECT_EQ(counted, lines) << text;
}

} // namespace Kestovar::Testing
