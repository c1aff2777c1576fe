/*
 * Checks the state a widget derives from its settings (numeric name, kind, bounding box, drawing
 * angle) and the records a manager keeps about its widgets. The box tests change one setting at a
 * time and read mAABB straight after, so each setter has to refresh the box itself. The manager
 * test is one sequence whose later expectations build on the ids and layers set earlier, so its
 * steps cannot be reordered freely.
 */
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetManager.h"
#include "WidgetScript.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

using WidgetTest = WidgetManagerTestBase;

TEST_F(WidgetTest, NamesReadAsDecimalIds)
{
    // Names are read in base 10 up to the first character that does not fit: a leading 0 does not
    // mean octal, "0x7" stops at the x and gives 0, and no digits give 0. Too large a number is
    // held at the largest 32-bit int.
    struct Case
    {
        const char* name;
        int id;
    } cases[] = {{"7", 7},   {"007", 7}, {"010", 10},
                 {"0x7", 0}, {"-3", -3}, {"12abc", 12},
                 {"abc", 0}, {"", 0},    {"99999999999", 2147483647}};
    for (const Case& c : cases)
    {
        Widget widget(0, WT_LABEL, Vector2(), Vector2(1, 1), WO_Portrait, 0);
        widget.setName(c.name);
        EXPECT_EQ(c.id, widget.getWidgetNameAsInt()) << '"' << c.name << '"';
    }
}

TEST_F(WidgetTest, KindsByName)
{
    WidgetType type = WT_LABEL;
    EXPECT_TRUE(Widget::getWidgetTypeFromString("WT_NUMBER_SPINNER", type));
    EXPECT_EQ(WT_NUMBER_SPINNER, type);
    EXPECT_TRUE(Widget::getWidgetTypeFromString("WT_CLASSIC_CONTROLS", type));
    EXPECT_EQ(WT_CLASSIC_CONTROLS, type);
    EXPECT_FALSE(Widget::getWidgetTypeFromString("WT_BUTTON", type));
    EXPECT_EQ(WT_CLASSIC_CONTROLS, type); // untouched
    EXPECT_EQ(19u, Widget::widgetEnumMap.size());
}

TEST_F(WidgetTest, BoxFollowsPositionScaleAndOrientation)
{
    // The position is the centre of the box, and both landscape orientations swap width and
    // height. Scale (2, 0.5) makes 100 x 20 into 200 x 10, so x runs from 50 - 100 to 50 + 100.
    struct Case
    {
        WidgetOrientation orientation;
        Vector2 scale;
        AABB box;
    } cases[] = {
        {WO_Portrait, {1, 1}, {{0, 40}, {100, 60}}},      {WO_PortraitUpsideDown, {1, 1}, {{0, 40}, {100, 60}}},
        {WO_Landscape, {1, 1}, {{40, 0}, {60, 100}}},     {WO_LandscapeOther, {1, 1}, {{40, 0}, {60, 100}}},
        {WO_Portrait, {2, 0.5f}, {{-50, 45}, {150, 55}}},
    };
    for (const Case& c : cases)
    {
        Widget widget(3, WT_LABEL, Vector2(50, 50), Vector2(100, 20), c.orientation, 0);
        EXPECT_TRUE(widget.mAABB.mValid); // valid from construction
        widget.setLocalScale(c.scale);
        EXPECT_EQ(c.box.mMin, widget.mAABB.mMin) << c.orientation;
        EXPECT_EQ(c.box.mMax, widget.mAABB.mMax) << c.orientation;
    }

    Widget widget(3, WT_LABEL, Vector2(50, 50), Vector2(100, 20), WO_Portrait, 0);
    // The centre moves to (60, 40) and stays there when the size changes, so the 20 x 20 box
    // starts at (50, 30).
    widget.applyPositionOffset(Vector2(10, -10));
    EXPECT_EQ(Vector2(10, 30), widget.mAABB.mMin);
    widget.setBaseSize(Vector2(20, 20));
    EXPECT_EQ(Vector2(50, 30), widget.mAABB.mMin);
}

TEST_F(WidgetTest, DrawingAngleAddsTheOrientation)
{
    const float pi = 3.14159265f;
    // The orientation's degrees are added to the widget's own angle and the sum is brought into
    // range: 270 + 180 = 450 becomes 90 and -90 becomes 270, but exactly 360 stays 360.
    struct Case
    {
        WidgetOrientation orientation;
        float worldAngle;
        float degrees;
    } cases[] = {
        {WO_Portrait, 0, 0},         {WO_PortraitUpsideDown, 0, 180}, {WO_Landscape, 0, 270},
        {WO_LandscapeOther, 0, 90},  {WO_Portrait, pi / 2, 90},       {WO_Landscape, pi / 2, 360},
        {WO_Portrait, -pi / 2, 270}, {WO_Landscape, pi, 90},
    };
    for (const Case& c : cases)
    {
        Widget widget(1, WT_LABEL, Vector2(), Vector2(1, 1), c.orientation, 0);
        widget.setLocalAngle(c.worldAngle);
        EXPECT_NEAR(c.degrees * pi / 180.0f, widget._getAngle(), 1e-4f) << c.orientation << " " << c.worldAngle;
    }
    Widget widget(1, WT_LABEL, Vector2(), Vector2(1, 1), WO_Portrait, 0);
    // setRotation takes degrees, while the local angle is in radians.
    widget.setRotation(90.0f);
    EXPECT_NEAR(pi / 2, widget.getLocalAngle(), 1e-6f);
}

TEST_F(WidgetTest, ManagerKeepsLayersIdsAndLookups)
{
    EXPECT_EQ(1, mManager->mNumLayers);
    EXPECT_EQ(-1, mManager->mHighestWidgetId);
    EXPECT_FALSE(mManager->getBoundingArea().mValid);

    ProbeWidget* a = addProbe(12, "A", Vector2(10, 10), Vector2(10, 10), 0);
    ProbeWidget* b = addProbe(4, "B", Vector2(100, 200), Vector2(20, 40), 0);
    EXPECT_EQ(12, mManager->mHighestWidgetId);
    EXPECT_EQ(a, mManager->getWidget(12));
    EXPECT_EQ(b, mManager->getWidget(4));
    EXPECT_EQ(nullptr, mManager->getWidget(5));
    EXPECT_EQ(a->mManager, mManager.get());

    // Layers count from 0, so layer 3 makes four.
    b->setLayer(3);
    EXPECT_EQ(4, mManager->mNumLayers);
    a->setLayer(1); // never lowers
    EXPECT_EQ(4, mManager->mNumLayers);

    // The area joins both boxes: A spans 5 to 15 on each axis, B spans (90, 180) to (110, 220).
    const AABB area = mManager->getBoundingArea();
    EXPECT_EQ(Vector2(5, 5), area.mMin);
    EXPECT_EQ(Vector2(110, 220), area.mMax);

    // Clearing drops the widgets and the area, but the highest id and the layer count keep their
    // peaks.
    mManager->clearAndDestroyAllWidgets();
    EXPECT_EQ(12, mManager->mHighestWidgetId);
    EXPECT_EQ(4, mManager->mNumLayers);
    EXPECT_EQ(nullptr, mManager->getWidget(12));
    EXPECT_EQ(nullptr, mManager->getWidget(4));
    EXPECT_FALSE(mManager->getBoundingArea().mValid);
}

} // namespace
