#pragma once

// A game's level editor with a question of the shell over it, run by the
// game's program (headless, fixed step, phone) from a fresh user folder: the
// cloud folder already holds progress, so when the game comes back from the
// background, once the editor (opened by --edit) is up, it asks whether to
// sync. The question must leave the editor in view under it, dimmed, while it
// shows and after its answer (the back key: "No").

#include <string>

namespace Kestovar::Testing
{

struct QuestionOverEditor
{
    const char* program;     // ONDREL_PROGRAM, ZORRIT_PROGRAM
    std::string level;       // the level image --edit opens
    unsigned editorScreen;   // the editor's screen id
    unsigned dialogueScreen; // the dialogue's
};

// Runs it in `folder` and checks the frames: the editor alone, the question
// over it, and the frames 1 and 30 frames after its answer.
void expectQuestionOverEditorInView(const QuestionOverEditor& run, const std::string& folder);

} // namespace Kestovar::Testing
