// Makes the title screen's content: its textures, the logo lettered from a
// free font, the two menu characters' atlases and sprite files, and the TV's
// atlas and sprite file. Every picture is drawn here from plain shapes, so
// the same files come out on every run.
//
//   titlegen --content content [--font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf]
//
// Writes, below the content folder:
//   Textures/<name>.png            the title's and the age gate's textures
//   Textures/title_logo.png        the lettered logo
//   Zorrit/Textures/menu_logo.png, ui_logo_free_<code>.png
//                                             the sibling main menu's logo, English and one per other language
//   Textures/{tobbel,zorrit}_MM.{png,imagelist}, Sprites/{tobbel,zorrit}_MM_{body,arm,foot}.sprite
//   Textures/whatsontv.{png,imagelist}, Sprites/whatsontv.sprite
// The skeletons, their animations and curves are written by hand beside them.

#include "TitleGen.h"

#include "PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace TitleGen;

bool writeText(const std::string& path, const std::string& text)
{
    return KestovarTools::writeText("titlegen", path, text);
}

bool writePicture(const std::string& path, const Picture& picture)
{
    if (!KestovarTools::writePngRgba(path, picture.width, picture.height, picture.rgba))
    {
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Writes <content>/Textures/<atlas>.png and .imagelist; images are named
// "<atlas>/<picture>" in the game.
bool writeAtlas(const std::string& content, const std::string& atlas, const std::vector<Picture>& pictures,
                float drawScale, const std::string& comment)
{
    char scale[32];
    std::snprintf(scale, sizeof scale, "%g", static_cast<double>(drawScale));
    KestovarTools::AtlasFiles files;
    files.page = content + "/Textures/" + atlas + ".png";
    files.list = content + "/Textures/" + atlas + ".imagelist";
    files.gameFile = "/Textures/" + atlas + ".png";
    files.basePath = atlas;
    files.drawScale = scale;
    files.comment = comment + " Made by tools/titlegen.";
    return KestovarTools::writeAtlas("titlegen", files, pictures);
}

std::string spriteAnimation(const std::string& name, const std::string& mode, int fps, int loops,
                            const std::string& atlas, const std::vector<std::string>& frames)
{
    std::string text = "  <Animation name=\"" + name + "\" playbackMode=\"" + mode + "\" fps=\"" + std::to_string(fps) +
                       "\" loopCount=\"" + std::to_string(loops) + "\" textureBasePath=\"" + atlas +
                       "/\" atlas=\"/Textures/" + atlas + ".imagelist\">\n";
    for (const std::string& frame : frames)
    {
        text += "    <Frame name=\"" + frame + "\"/>\n";
    }
    return text + "  </Animation>\n";
}

bool writeCharacter(const std::string& content, Character character)
{
    const std::string atlas = character == Character::Tobbel ? "tobbel_MM" : "zorrit_MM";
    const std::string who = character == Character::Tobbel ? "Tobbel" : "Zorrit";
    // Drawn at twice the size the skeleton uses, for large screens.
    if (!writeAtlas(content, atlas, characterParts(character), 0.5f, "The parts of " + who + " on the title menu."))
    {
        return false;
    }
    for (const char* part : {"body", "arm", "foot"})
    {
        const std::string text = "<?xml version=\"1.0\"?>\n<!-- " + who + "'s " + part +
                                 " on the title menu. Made by tools/titlegen. -->\n<Sprite>\n" +
                                 spriteAnimation("still", "loop", 1, -1, atlas, {std::string(part) + ".png"}) +
                                 "</Sprite>\n";
        if (!writeText(content + "/Sprites/" + atlas + "_" + part + ".sprite", text))
        {
            return false;
        }
    }
    return true;
}

bool writeTv(const std::string& content)
{
    if (!writeAtlas(content, "whatsontv", tvFrames(), 1.0f, "The TV clips beside the title's show button."))
    {
        return false;
    }
    std::string text = "<?xml version=\"1.0\"?>\n<!-- The TV on the title menu: three short clips, each played "
                       "once. Made by tools/titlegen. -->\n<Sprite>\n";
    for (int clip = 0; clip < TV_CLIPS; ++clip)
    {
        std::vector<std::string> frames;
        for (int frame = 0; frame < TV_FRAMES; ++frame)
        {
            frames.push_back("tv" + std::to_string(clip) + "_" + std::to_string(frame) + ".png");
        }
        text += spriteAnimation("TVscreen_" + std::to_string(clip), "once", 6, 0, "whatsontv", frames);
    }
    return writeText(content + "/Sprites/whatsontv.sprite", text + "</Sprite>\n");
}

} // namespace

Picture TitleGen::logo(const std::string& fontPath)
{
    return letteredLogo(fontPath, Lettering{"title_logo.png", "Ondrel", 512, 192, 112, 9});
}

int main(int argc, char** argv)
{
    std::string content;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        if (key == "--content")
        {
            content = argv[i + 1];
        }
        else if (key == "--font")
        {
            font = argv[i + 1];
        }
        else
        {
            std::fprintf(stderr, "titlegen: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (content.empty())
    {
        std::fprintf(stderr, "usage: titlegen --content <folder> [--font FILE]\n");
        return 2;
    }
    for (const Picture& picture : titleTextures())
    {
        if (!writePicture(content + "/Textures/" + picture.name, picture))
        {
            return 1;
        }
    }
    const Picture lettered = logo(font);
    if (lettered.rgba.empty() || !writePicture(content + "/Textures/title_logo.png", lettered))
    {
        return 1;
    }
    // The sibling main menu's logo in each language of the text table: the
    // name and the word for free. English is the layout's own picture, which
    // the other languages replace.
    const struct
    {
        const char* name;
        const char* text;
    } siblingLogos[] = {{"menu_logo.png", "Zorrit Free"},
                        {"ui_logo_free_fr.png", "Zorrit Gratuit"},
                        {"ui_logo_free_it.png", "Zorrit Gratis"},
                        {"ui_logo_free_de.png", "Zorrit Gratis"},
                        {"ui_logo_free_es.png", "Zorrit Gratis"}};
    for (const auto& sibling : siblingLogos)
    {
        const std::string name = sibling.name;
        const Picture local = letteredLogo(font, Lettering{name, sibling.text, 512, 128, 64, 6});
        if (local.rgba.empty() || !writePicture(content + "/Zorrit/Textures/" + name, local))
        {
            return 1;
        }
    }
    if (!writeCharacter(content, Character::Tobbel) || !writeCharacter(content, Character::Zorrit) || !writeTv(content))
    {
        return 1;
    }
    return 0;
}
