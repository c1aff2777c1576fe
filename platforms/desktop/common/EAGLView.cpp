/*
 * Keeps the size of the host context's surface and turns touches in view points into calls to the
 * screen manager. The size is learned lazily: setFramebuffer calls createFramebuffer when none is
 * known, and a change of context or layout forgets it, so the next frame measures again. The four
 * touch methods all pass through deliver, which differs only by phase.
 */
#include "EAGLView.h"

#include "GLContext.h"
#include "GLExtensions.h"

#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Vector2.h"

namespace Kestovar::Desktop
{

using namespace Kestovar;

EAGLView::EAGLView(float boundsWidth, float boundsHeight, float contentScale)
    : mBoundsWidth(boundsWidth), mBoundsHeight(boundsHeight), mContentScale(contentScale)
{
}

EAGLView::~EAGLView()
{
    deleteFramebuffer();
}

void EAGLView::setContext(Host::GLContext* context)
{
    // Setting the same context again keeps the size already learned.
    if (context == mContext)
        return;
    deleteFramebuffer();
    mContext = context;
}

void EAGLView::createFramebuffer()
{
    // A known size is not measured again, so deleteFramebuffer must come before a new measurement.
    if (!mContext || mHasFramebuffer)
        return;
    mContext->makeCurrent();
    mFramebufferWidth = mContext->pixelWidth();
    mFramebufferHeight = mContext->pixelHeight();
    // An empty surface leaves mHasFramebuffer false, so the next setFramebuffer tries again.
    if (mFramebufferWidth <= 0 || mFramebufferHeight <= 0)
    {
        Logger::printf("Shell", Logger::Error, "Failed to make complete framebuffer object %x\n",
                       static_cast<unsigned>(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_OES));
        return;
    }
    mHasFramebuffer = true;
}

void EAGLView::deleteFramebuffer()
{
    mHasFramebuffer = false;
}

void EAGLView::setFramebuffer()
{
    if (!mContext)
        return;
    mContext->makeCurrent();
    if (!mHasFramebuffer)
        createFramebuffer();
    // The entry point is a pointer that can be null, so it is tested before the call.
    if (glBindFramebufferOES != nullptr)
    {
        GraphicsGL::bindFramebuffer(0);
        glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    }
    GraphicsGL::setViewport(0, 0, mFramebufferWidth, mFramebufferHeight);
    glViewport(0, 0, mFramebufferWidth, mFramebufferHeight);
}

bool EAGLView::presentFramebuffer()
{
    if (!mContext)
        return false;
    mContext->makeCurrent();
    return mContext->present();
}

void EAGLView::deliver(Phase phase, const std::vector<Touch>& touches)
{
    // Indexed by Phase, so the order must match that enum.
    static const char* const kNames[] = {"touchesBegan", "touchesMoved", "touchesEnded", "touchesCancelled"};
    Logger::printf("Kestovar", Logger::Debug, "EAGLView::%s(%d)\n", kNames[static_cast<int>(phase)],
                   static_cast<int>(touches.size()));
    // Both bounds are divisors below, so a view without an area delivers nothing.
    if (touches.empty() || mBoundsWidth <= 0.0f || mBoundsHeight <= 0.0f)
        return;
    for (const Touch& touch : touches)
    {
        // In a view 320 points wide, x = 80 becomes 0.25.
        const Vector2 position(touch.x / mBoundsWidth, touch.y / mBoundsHeight);
        switch (phase)
        {
            case Phase::Began: ScreenManager::touchDown(touch.id, position); break;
            case Phase::Moved:
                ScreenManager::touchMoved(touch.id, position,
                                          Vector2(touch.previousX / mBoundsWidth, touch.previousY / mBoundsHeight));
                break;
            // A cancelled touch lifts the finger like an ended one, so no screen is left holding
            // it.
            case Phase::Ended:
            case Phase::Cancelled: ScreenManager::touchUp(touch.id, position); break;
        }
    }
}

void EAGLView::touchesBegan(const std::vector<Touch>& touches)
{
    deliver(Phase::Began, touches);
}

void EAGLView::touchesMoved(const std::vector<Touch>& touches)
{
    deliver(Phase::Moved, touches);
}

void EAGLView::touchesEnded(const std::vector<Touch>& touches)
{
    deliver(Phase::Ended, touches);
}

void EAGLView::touchesCancelled(const std::vector<Touch>& touches)
{
    deliver(Phase::Cancelled, touches);
}

} // namespace Kestovar::Desktop
