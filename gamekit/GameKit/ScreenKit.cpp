/*
 * Gives screens their button sounds, their construction by id and their text sizing. Construction
 * runs through a request that a loader answers from its table: a normal request receives a new
 * screen, while a probe only learns whether one could be made. canBuildScreen sends such probes to
 * the registered loaders until one agrees. The label helpers measure with the font "normal" and
 * keep working without it.
 */
#include "GameKit/ScreenKit.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <vector>

namespace GameKit
{

using namespace Kestovar;

int buttonFocusSoundGroup(const Widget* widget, FocusEvent event)
{
    if (widget == nullptr || widget->mWidgetType != WT_PUSH_BUTTON || !widget->mEnabled)
    {
        return -1;
    }
    const auto* button = dynamic_cast<const Widget_PushButton*>(widget);
    // A button that acts on the finger down is silent for the release as well, since this test
    // comes before the event is looked at.
    if (button != nullptr && button->mReactOnDown)
    {
        return -1;
    }
    if (event == FE_FINGER_DOWN)
    {
        return SOUND_BUTTON_PRESSED;
    }
    if (event == FE_FINGER_LEFT || event == FE_FINGER_UP)
    {
        return SOUND_BUTTON_RELEASED;
    }
    return -1;
}

void playButtonFocusSound(const Widget* widget, FocusEvent event)
{
    const int group = buttonFocusSoundGroup(widget, event);
    if (group >= 0)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(group, 1.0f, 1.0f);
    }
}

const ScreenTableEntry* findScreenEntry(const ScreenTableEntry* table, std::size_t count, unsigned int id)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (table[i].id == id)
        {
            return &table[i];
        }
    }
    return nullptr;
}

void answerScreenRequest(const ScreenTableEntry* table, std::size_t count, ScreenLoadRequest* request,
                         const char* channel)
{
    if (request == nullptr)
    {
        return;
    }
    // Cleared before the lookup, so an id without a row also leaves the request with no screen.
    request->screen = nullptr;
    const ScreenTableEntry* entry = findScreenEntry(table, count, request->name);
    if (entry == nullptr)
    {
        return;
    }
    if (request->probe)
    {
        // Asked before a change that leaves no other screen: answer without
        // building anything.
        request->buildable = entry->create != nullptr;
    }
    // This follows the probe's answer, so a probe for a row without a maker is logged too, with
    // buildable already set to false.
    if (entry->create == nullptr)
    {
        Logger::printf(channel, Logger::Error, "Screen %u (%s) is not built yet.\n", entry->id, entry->className);
        return;
    }
    if (!request->probe)
    {
        request->screen = entry->create();
    }
}

void cancelLayoutLoads(const WidgetManager* manager)
{
    for (auto it = WidgetHelper::mCallbackMap.begin(); it != WidgetHelper::mCallbackMap.end();)
    {
        if (it->second.manager == manager)
        {
            // erase returns the entry after the removed one; advancing the erased iterator instead
            // would be invalid.
            it = WidgetHelper::mCallbackMap.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

bool canBuildScreen(unsigned int id)
{
    // Asked from a copy, as the screen manager asks, so a loader may change
    // the loaders while it runs.
    std::vector<SharedPtr<Callback>> loaders;
    for (const auto& entry : ScreenManager::mLoaderFunctions)
    {
        loaders.push_back(entry.second);
    }
    // The first loader that can build the screen ends the search, and the remaining ones are not
    // asked.
    for (const SharedPtr<Callback>& loader : loaders)
    {
        if (!loader)
        {
            continue;
        }
        ScreenLoadRequest request;
        request.name = id;
        request.probe = true;
        loader->invoke(&request);
        // A loader may ignore the probe flag and build the screen anyway. That counts as a yes,
        // and the screen is deleted at once because nobody takes it over; deleting null does
        // nothing.
        const bool built = request.screen != nullptr;
        delete request.screen;
        if (built || request.buildable)
        {
            return true;
        }
    }
    return false;
}

float deviceTextFactor(float screenWidth)
{
    if (screenWidth <= 320.0f)
    {
        return 1.0f;
    }
    // The factor 0.0022321429 is 1 / 448, the distance from 320 to 768. A width of 544 gives 1 +
    // 224 / 448 = 1.5, and min stops the growth at 2.
    return 1.0f + std::min(1.0f, (screenWidth - 320.0f) * 0.0022321429f);
}

float labelTextScale(float lineHeight)
{
    const BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    // The line height is the divisor below, so zero or less is treated like a missing font.
    if (font == nullptr || font->getLineHeight() <= 0.0f)
    {
        return 1.0f;
    }
    // For example, a wanted height of 30 with a font line of 20 gives 1.5 on a screen 320 wide,
    // and 3 on one 768 wide.
    return lineHeight / font->getLineHeight() * deviceTextFactor(ScreenCoord::sScreenSize.x);
}

void setLoadingCaption(PropertyList& list, const Color& color, float scale)
{
    list.setValueForKey(Transition::tk_fontName, Property("outlined"));
    list.setValueForKey(Transition::tk_fontColor, Property(color));
    list.setValueForKey(Transition::tk_fontText, Property(TextManager::getString("LOADING")));
    list.setValueForKey(Transition::tk_fontPos, Property(Vector2(0.5f, 0.5f)));
    list.setValueForKey(Transition::tk_fontScale, Property(scale));
}

void wrapLabel(Widget_Label* label, const std::string& text, float width, float scale)
{
    if (label == nullptr)
    {
        return;
    }
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    std::string wrapped = font != nullptr ? font->wrapString(text, scale, width) : text;
    // The width comes from the caller but the height from the label's present size, so the label
    // needs its final height before this call.
    const Vector2 box(width, label->getSize().y);
    if (font != nullptr)
    {
        const Vector2 size = font->measureVisibleString(wrapped, scale);
        if (size.x > box.x || size.y > box.y)
        {
            // Starts again from the unwrapped text, so the line breaks of the first attempt do not
            // carry over.
            wrapped = font->wrapStringInSize(scale, text, scale, box);
        }
    }
    label->setText(wrapped);
    label->mTextScale = scale;
    label->mCurrentTextScale = scale;
    label->_setTextTopLeft();
}

} // namespace GameKit
