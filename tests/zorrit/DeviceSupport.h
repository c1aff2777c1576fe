#pragma once

// Definition files of the device tests, served from memory: a pipe and a
// smooth pipe (one shape for the outline), a pipe without shapes, a fan
// (a gear in front, a blade behind, a vacuum cone), a grate, an algae hider
// and a vacuum tube (shape 1 the trigger).

#include "PuzzleSupport.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Fan.h"
#include "Interactive/Grate.h"
#include "Interactive/Pipe.h"
#include "Interactive/PuffkinVacuum.h"

namespace ZorritWorldTest
{

inline void addDeviceObjectFiles(Kestovar::Testing::MemoryFileHandler& files)
{
    for (const char* sprite : {"gear", "blade"})
    {
        files.setFile("/Zorrit/Sprites/" + std::string(sprite) + ".sprite", "<Sprite></Sprite>");
    }
    files.setFile("/Zorrit/Objects/pipe.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(0.5f) + "</Shapes></InteractiveObject>");
    files.setFile("/Zorrit/Objects/pipe_smooth.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(0.5f) +
                      "</Shapes><DefaultProperties><Property name=\"PipeType\" value=\"Smooth\"/>"
                      "</DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/pipe_bare.hs", "<InteractiveObject></InteractiveObject>");
    files.setFile("/Zorrit/Objects/obj_tracks.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(0.5f) + "</Shapes></InteractiveObject>");
    files.setFile("/Zorrit/Objects/fan.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(1.0f) + "</Shapes><Sprites>" +
                      puzzleSprite("gear", 0, 0) + puzzleSprite("blade", 0, 0, true) +
                      "</Sprites><DefaultProperties><Property name=\"Gears\" value=\"0\"/>"
                      "<Property name=\"Fans\" value=\"0\"/><Property name=\"VacuumMaxD\" value=\"6\"/>"
                      "</DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/grate.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(1.0f) + "</Shapes></InteractiveObject>");
    files.setFile("/Zorrit/Objects/algae_hider.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(2.0f) + "</Shapes></InteractiveObject>");
    files.setFile("/Zorrit/Objects/puffkin_vacuum.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(1.0f) + puzzleSquare(1.0f, 0.0f, 3.0f) +
                      "</Shapes><DefaultProperties><Property name=\"TriggerShapeIndex\" value=\"1\"/>"
                      "</DefaultProperties></InteractiveObject>");
}

} // namespace ZorritWorldTest
