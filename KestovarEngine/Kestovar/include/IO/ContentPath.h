#pragma once

// Checks that keep paths taken from content, downloads and archives inside the
// folders they belong to.

#include <string>

namespace Kestovar
{

class ContentPath
{
public:
    // True when the path has no ".." component and no zero byte. Content paths
    // ("/Data/SN_Game.xml") are rooted at a content folder, so a leading '/' is
    // allowed here.
    static bool hasNoParentReference(const std::string& path);

    // True for a relative archive member name: not empty, no leading '/', no ".."
    // component, no zero byte.
    static bool isSafeMemberName(const std::string& name);

    // The folder without trailing '/' (a lone "/" stays "/").
    static std::string trimFolder(const std::string& folder);

    // True when `path`, after lexical normalisation, is `folder` itself or lies
    // below it. Both must be absolute; a path with a ".." component is never inside.
    static bool isInsideFolder(const std::string& path, const std::string& folder);

    // `folder` + '/' + `relative` without its leading '/'s; empty when `relative`
    // would leave the folder (a ".." component or a zero byte).
    static std::string joinInside(const std::string& folder, const std::string& relative);
};

} // namespace Kestovar
