#pragma once

// KNOWN MISSING: the one list of files the shipped game names that work still
// in progress makes. The content checks (ShippedFilesTest, the headless menu
// run) accept exactly these as missing; remove an entry as soon as its file
// lands. The file check notes every entry whose file is there.

#include <map>
#include <string>

namespace Kestovar::Testing
{

inline const std::map<std::string, std::string>& knownMissingContent()
{
    static const std::map<std::string, std::string> files = {
        // The second character's two rigs.
        {"/Skeletons/vexley.skeleton", "second character"},
        {"/Animations/Vexley.xml", "second character"},
        {"/Skeletons/vexleyNew.skeleton", "second character"},
        {"/Animations/VexleyNew.xml", "second character"},
        // The play screen's fallback when it is pushed without a level; every
        // caller names one.
        {"/Levels/test.png", "play screen fallback"},
        // The fonts of the languages written in other scripts.
        {"/Fonts/DFHS-GothicW7-21.fnt", "fonts"},
        {"/Fonts/DFHS-GothicW7-26-outline.fnt", "fonts"},
        {"/Fonts/DFPGirl-26.fnt", "fonts"},
        {"/Fonts/DFPGirl-26-outline.fnt", "fonts"},
        {"/Fonts/DFPShaoNv-26.fnt", "fonts"},
        {"/Fonts/DFPShaoNv-26-outline.fnt", "fonts"},
        {"/Fonts/DomCasual-42.fnt", "fonts"},
        {"/Fonts/DomCasual-42-outline.fnt", "fonts"},
        {"/Fonts/FBGreen-34.fnt", "fonts"},
        {"/Fonts/FBGreen-34-outline.fnt", "fonts"},
        // The sibling game's player database, made with the sibling game.
        {"/Zorrit/Data/zorrit-Lite.db", "sibling game"},
    };
    return files;
}

} // namespace Kestovar::Testing
