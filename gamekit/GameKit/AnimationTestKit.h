#pragma once

// What both games' animation test screens share: the camera the push keys
// set, and how a toggle pair chooses the way an animation plays.

#include "Graphics/Camera.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Utilities/PropertyList.h"

namespace GameKit
{

// "CameraSize" sets the camera's height and keeps the screen's aspect for
// its width; "CameraPos" sets its position. Missing keys change nothing.
inline void applyCameraProperties(Kestovar::Camera& camera, const Kestovar::PropertyList& properties)
{
    const Kestovar::Vector2 screen = Kestovar::ScreenCoord::sScreenSize;
    if (properties.keyExists("CameraSize"))
    {
        const float height = properties["CameraSize"].asVector2().y;
        camera.setSize(Kestovar::Vector2(screen.y > 0.0f ? screen.x / screen.y * height : height, height));
    }
    if (properties.keyExists("CameraPos"))
    {
        camera.setPosition(properties["CameraPos"].asVector2());
    }
}

// A toggle's on state; false without the toggle.
inline bool toggleIsOn(const Kestovar::Widget_Toggle* toggle)
{
    return toggle != nullptr && toggle->mOn;
}

} // namespace GameKit
