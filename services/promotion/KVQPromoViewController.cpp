/*
 * Shows an HTML page in a web view with a close button, and works out the button's geometry.
 * loadInterstitial builds the view through loadView when none is loaded, then hands it the page;
 * clicked links come back through shouldStartLoad. dismiss detaches the web view and tells the
 * presenter and the delegate but keeps the view objects, while viewDidUnload releases them so that
 * loadView can build them afresh.
 */
#include "KVQPromoViewController.h"

namespace Ondrel::Promotion
{

PromoRect KVQPromoCloseButton::newInnerEdgePathInRect(PromoRect rect)
{
    return {{rect.origin.x + 2, rect.origin.y + 2}, {rect.size.width - 4, rect.size.height - 4}};
}

std::array<KVQPromoCloseButton::Line, 2> KVQPromoCloseButton::cross() const
{
    const PromoRect rect = bounds();
    const double mx = rect.origin.x + rect.size.width / 2;
    const double my = rect.origin.y + rect.size.height / 2;
    // The ends lie evenly about the middle, since a + c is always twice mx. For a 26 by 26 button
    // mx is 13, a is 8.5 and c is 17.5, so the cross runs from 8.5 to 17.5 both ways.
    const double a = mx / 2 + 2;
    const double b = my / 2 + 2;
    const double c = mx + a - 4;
    const double d = my + b - 4;
    return {Line{{a, b}, {c, d}}, Line{{c, b}, {a, d}}};
}

std::array<PromoPoint, 2> KVQPromoCloseButton::highlightLine() const
{
    const PromoRect rect = bounds();
    const double mx = rect.origin.x + rect.size.width / 2;
    const double my = rect.origin.y + rect.size.height / 2;
    return {PromoPoint{mx, rect.origin.y}, PromoPoint{mx, my + 0.4 * my}};
}

KVQPromoViewController::KVQPromoViewController(PromoRect screenFrame, Kestovar::Host::WebViewOptions webOptions)
    : frame(screenFrame), mWebOptions(std::move(webOptions))
{
}

KVQPromoViewController::~KVQPromoViewController()
{
    // The members are still alive in the destructor's body, so the web view can be told here to
    // forget this controller; a delegate that someone else has set is left in place.
    if (mWebView && mWebView->delegate() == this)
        mWebView->setDelegate(nullptr);
}

PromoPoint KVQPromoViewController::closeButtonOrigin(PromoRect f, PromoSize button, int position, int orientation)
{
    const double x = f.origin.x, y = f.origin.y, w = f.size.width, h = f.size.height;
    switch (position)
    {
        // The button keeps 1 point from the edges. In a 320x480 frame at (0, 0), a 26x26 button
        // goes to (293, 1) at the top right and to (293, 453) at the bottom right.
        case 0: return {x + 1, y + 1};
        case 1:
            return isKnownInterfaceOrientation(orientation) ? PromoPoint{x + w - (button.width + 1), y + 1}
                                                            : PromoPoint{0, 0};
        case 2: return {x + 1, y + h - (button.height + 1)};
        case 3: return {x + w - (button.width + 1), y + h - (button.height + 1)};
        default: return {0, 0};
    }
}

void KVQPromoViewController::loadView()
{
    if (!mWebView)
        mWebView = std::make_unique<Kestovar::Host::WebView>(mWebOptions);
    // This is set on every call, because dismiss takes the delegate off and a view given through
    // setWebView may not have it.
    mWebView->setDelegate(this);
    // Position, size and colours are read only when the button is made, so later changes to these
    // settings do not reach an existing button.
    if (!mCloseButton)
        mCloseButton = std::make_unique<KVQPromoCloseButton>(
            PromoRect{closeButtonOrigin(frame, buttonSize, buttonPosition, interfaceOrientation), buttonSize},
            buttonFillColor, buttonStrokeColor);
    mViewLoaded = true;
    mDismissed = false;
}

void KVQPromoViewController::loadInterstitial(const std::string& html)
{
    if (!mViewLoaded)
        loadView();
    mWebView->loadHTMLString(html, std::string());
}

bool KVQPromoViewController::shouldStartLoad(Kestovar::Host::WebView&, const Kestovar::Host::WebRequest& request,
                                             Kestovar::Host::WebNavigationType type)
{
    // Only clicked links are handed out, and wantsOpenURL takes precedence over the opener; with
    // neither set, the link just loads in the page.
    if (type == Kestovar::Host::WebNavigationType::LinkClicked)
    {
        if (delegate.wantsOpenURL)
            delegate.wantsOpenURL(request.url);
        else if (opener)
            opener->open(request.url);
    }
    return true;
}

void KVQPromoViewController::dismiss()
{
    if (mWebView)
    {
        // Loading stops and the delegate comes off before the presenter's callbacks run, so the
        // page cannot call back into this controller while it is being closed.
        mWebView->stopLoading();
        mWebView->setDelegate(nullptr);
    }
    if (dismissAnimated)
        dismissAnimated(true);
    else if (removeFromParent)
        removeFromParent();
    // This is set before the delegate is told, so dismissed() is already true inside
    // didDismissInterstitial.
    mDismissed = true;
    if (delegate.didDismissInterstitial)
        delegate.didDismissInterstitial();
}

bool KVQPromoViewController::shouldAutorotateToInterfaceOrientation(int orientation) const
{
    return delegate.isInterfaceOrientationSupported ? delegate.isInterfaceOrientationSupported(orientation) : true;
}

void KVQPromoViewController::viewDidUnload()
{
    // This clears a setting, not just view state: a border colour must be set again before the
    // next loadView.
    borderColor.reset();
    if (mWebView && mWebView->delegate() == this)
        mWebView->setDelegate(nullptr);
    mWebView.reset();
    mCloseButton.reset();
    mViewLoaded = false;
}

} // namespace Ondrel::Promotion
