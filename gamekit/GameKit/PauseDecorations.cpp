#include "GameKit/PauseDecorations.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/StringHelper.h"

namespace GameKit
{

using namespace Kestovar;

std::string decorationName(const std::string& textureFile)
{
    // "/Textures/sea.star.png" names the sprite "Sea": the folder and
    // everything from the first dot go.
    std::string name = StringHelper::removePath(textureFile.substr(0, textureFile.find('.')));
    if (!name.empty() && name[0] == 's')
    {
        name[0] = 'S';
    }
    return name;
}

Sprite* makeDecoration(Widget_Label* placeholder, int index)
{
    if (placeholder == nullptr || placeholder->mBGTexture.isNull())
    {
        return nullptr;
    }
    const std::string name = decorationName(placeholder->mBGTexture->getFileName());
    auto* sprite = new Sprite("snowflake" + StringHelper::intToStr(index + 1), placeholder->getWorldPosition(), 0.0f,
                              Vector2::One, 0);
    sprite->loadFromXML("/Sprites/" + name + ".sprite", SharedPtr<Callback>());
    const float frameWidth = sprite->getCurrentSize().x;
    if (frameWidth <= 0.0f)
    {
        // No sprite file, or one without frames: the placeholder's own
        // picture stays in its place.
        delete sprite;
        return nullptr;
    }
    const float scale = placeholder->mBaseSize.x * placeholder->getWorldScale().x / frameWidth;
    sprite->setLocalScale(Vector2(scale, scale));
    sprite->setLayer(placeholder->getLayer());
    sprite->playAnimation(name + " Idle", 0.0f, SpriteAnimation::PLAYBACK_LOOP, -1);
    placeholder->mVisible = false;
    return sprite;
}

} // namespace GameKit
