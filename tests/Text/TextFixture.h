/*
 * Gives text tests a clean start, since the dictionaries, filter and language settings are static
 * and would otherwise carry over between tests, and serves their files from memory.
 */
#pragma once

#include <gtest/gtest.h>

#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "support/engine/MemoryFileHandler.h"

// Empty tables before and after each test, English current, logs quiet.
class TextFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One above the highest severity used here, so even fatal messages stay below the
        // threshold.
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal + 1;
        reset();
    }
    void TearDown() override
    {
        reset();
        Kestovar::Logger::mMinimalSeverityToLog = 0;
    }
    static void reset()
    {
        Kestovar::TextManager::mDictionary.clear();
        Kestovar::TextManager::mSubtitles.clear();
        Kestovar::TextManager::mLanguagesToLoad.clear();
        Kestovar::TextManager::mCurrentLanguage = Kestovar::ENGLISH_NTSC;
        // This value stands for having no fallback.
        Kestovar::TextManager::mFallbackLanguage = Kestovar::UNKNOWN_LANGUAGE;
        Kestovar::TextManager::mTableLanguages.clear();
    }

    Kestovar::Testing::MemoryFileHandler mFiles;
};
