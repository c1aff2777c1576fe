#pragma once

// Writing the editors' files into the user folder: the bytes go to a
// temporary file beside the target, which is then renamed over it, so a
// failed or interrupted write leaves the older file as it was.

#include <string>

namespace Ondrel
{

// False, with the reason in `error`, when any step fails; the target is then
// unchanged and the temporary file removed. Missing folders are made.
bool writeEditorFile(const std::string& path, const std::string& bytes, std::string& error);

} // namespace Ondrel
