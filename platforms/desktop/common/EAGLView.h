#pragma once

// The game's view: the GL surface the frame loop draws into and the place
// touches arrive. On this machine the surface is the default framebuffer of
// the host's GL context (an SDL window or a headless pbuffer), so "creating
// the framebuffer" means learning its size; binding it binds framebuffer 0
// and sets the viewport, through the engine's GL state cache and directly.
//
// Touches arrive in view points (origin at the top left) and reach the screen
// manager as fractions of the view's bounds.

#include <vector>

namespace Kestovar::Host
{
class GLContext;
}

namespace Kestovar::Desktop
{

class EAGLView
{
public:
    struct Touch
    {
        int id = 0; // stable from the finger's down to its lift
        float x = 0.0f;
        float y = 0.0f;
        float previousX = 0.0f; // moves only
        float previousY = 0.0f;
    };

    // The view's bounds in points and the screen's scale (pixels per point).
    EAGLView(float boundsWidth, float boundsHeight, float contentScale);
    ~EAGLView();

    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    // Not owned. Setting another context forgets the framebuffer.
    void setContext(Kestovar::Host::GLContext* context);
    Kestovar::Host::GLContext* context() const { return mContext; }

    void createFramebuffer();
    void deleteFramebuffer();
    void clearFramebuffer() { deleteFramebuffer(); }
    void setFramebuffer();
    bool presentFramebuffer();
    // The surface changed size: the next setFramebuffer learns it again.
    void layoutSubviews() { deleteFramebuffer(); }

    void touchesBegan(const std::vector<Touch>& touches);
    void touchesMoved(const std::vector<Touch>& touches);
    void touchesEnded(const std::vector<Touch>& touches);
    void touchesCancelled(const std::vector<Touch>& touches);

    float boundsWidth() const { return mBoundsWidth; }
    float boundsHeight() const { return mBoundsHeight; }
    float contentScale() const { return mContentScale; }
    int framebufferWidth() const { return mFramebufferWidth; }
    int framebufferHeight() const { return mFramebufferHeight; }
    bool hasFramebuffer() const { return mHasFramebuffer; }

private:
    enum class Phase
    {
        Began,
        Moved,
        Ended,
        Cancelled,
    };
    void deliver(Phase phase, const std::vector<Touch>& touches);

    Kestovar::Host::GLContext* mContext = nullptr;
    float mBoundsWidth;
    float mBoundsHeight;
    float mContentScale;
    int mFramebufferWidth = 0;
    int mFramebufferHeight = 0;
    bool mHasFramebuffer = false;
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
