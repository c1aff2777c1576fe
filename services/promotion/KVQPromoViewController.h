#pragma once

// One HTML interstitial full-screen in the host's web view, with a drawn
// round close button in a chosen corner and an optional border. Tapped links
// go to the delegate when it takes them, else to the link opener; the page
// loads them either way.

#include "WebView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ondrel::Promotion
{

struct PromoPoint
{
    double x = 0;
    double y = 0;
    bool operator==(const PromoPoint&) const = default;
};

struct PromoSize
{
    double width = 0;
    double height = 0;
    bool operator==(const PromoSize&) const = default;
};

struct PromoRect
{
    PromoPoint origin;
    PromoSize size;
    bool operator==(const PromoRect&) const = default;
};

struct PromoColour
{
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const PromoColour&) const = default;
};

// Status-bar orientations: 0 unknown, 1-4 the four known ones.
inline bool isKnownInterfaceOrientation(int orientation)
{
    return orientation >= 1 && orientation <= 4;
}

// The close button's drawing: a filled ellipse over the bounds, an ellipse
// inset by 2 stroked with width 2, a cross of two round-capped lines of
// width 2, and a highlight (white, alpha 0.5 to 0) clipped to the inner
// ellipse from the top middle down to 1.4 times the mid height.
class KVQPromoCloseButton
{
public:
    struct Line
    {
        PromoPoint from;
        PromoPoint to;
        bool operator==(const Line&) const = default;
    };

    explicit KVQPromoCloseButton(PromoRect frame, PromoColour fill = {0, 0, 0, 1}, PromoColour stroke = {1, 1, 1, 1})
        : mFrame(frame), mFillColor(fill), mStrokeColor(stroke)
    {
    }

    const PromoRect& frame() const { return mFrame; }
    PromoRect bounds() const { return {{0, 0}, mFrame.size}; }
    const PromoColour& fillColor() const { return mFillColor; }
    const PromoColour& strokeColor() const { return mStrokeColor; }
    void setFillColor(PromoColour colour) { mFillColor = colour; }
    void setStrokeColor(PromoColour colour) { mStrokeColor = colour; }
    bool useDropShadow() const { return mUseDropShadow; }
    void setUseDropShadow(bool use) { mUseDropShadow = use; }

    static constexpr double kLineWidth = 2;
    // The ellipse inset by 2 points on every side.
    static PromoRect newInnerEdgePathInRect(PromoRect rect);
    // The two lines of the cross within the bounds.
    std::array<Line, 2> cross() const;
    // The highlight gradient's start and end points.
    std::array<PromoPoint, 2> highlightLine() const;

private:
    PromoRect mFrame;
    PromoColour mFillColor;
    PromoColour mStrokeColor;
    bool mUseDropShadow = false;
};

struct PromoViewControllerDelegate
{
    // Set: tapped links go here instead of to the link opener.
    std::function<void(const std::string& url)> wantsOpenURL;
    std::function<bool(int orientation)> isInterfaceOrientationSupported;
    std::function<void()> didDismissInterstitial;
};

class KVQPromoViewController : public Kestovar::Host::WebViewDelegate
{
public:
    // `screenFrame`: the main screen's application frame.
    explicit KVQPromoViewController(PromoRect screenFrame, Kestovar::Host::WebViewOptions webOptions = {});
    ~KVQPromoViewController() override;

    // The close button's origin for a corner (0 top left, 1 top right,
    // 2 bottom left, 3 bottom right); (0, 0) for any other corner and for
    // the top right while the status-bar orientation is unknown.
    static PromoPoint closeButtonOrigin(PromoRect frame, PromoSize button, int position, int orientation);

    void loadView();
    bool viewLoaded() const { return mViewLoaded; }
    void loadInterstitial(const std::string& html);
    // A touch that ends inside the close button.
    void closeButtonTapped() { dismiss(); }
    void dismiss();
    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    void viewDidUnload();

    // The presenter's ways of closing it: set `dismissAnimated` when the
    // controller was presented by another one, else `removeFromParent`.
    std::function<void(bool animated)> dismissAnimated;
    std::function<void()> removeFromParent;

    // Settings (before `loadView`).
    PromoViewControllerDelegate delegate;
    PromoRect frame;
    bool useBorder = false;
    double borderWidth = 0;
    double borderCornerRadius = 0;
    std::optional<PromoColour> borderColor;
    int buttonPosition = 0;
    PromoSize buttonSize{26, 26};
    PromoColour buttonFillColor{0, 0, 0, 1};
    PromoColour buttonStrokeColor{1, 1, 1, 1};
    bool useFadeIn = false;
    bool useFadeOut = false;
    // The status-bar orientation the top-right corner depends on.
    int interfaceOrientation = 1;
    Kestovar::Host::LinkOpener* opener = nullptr;

    Kestovar::Host::WebView* webView() const { return mWebView.get(); }
    void setWebView(std::unique_ptr<Kestovar::Host::WebView> view) { mWebView = std::move(view); }
    KVQPromoCloseButton* closeButton() const { return mCloseButton.get(); }
    void setCloseButton(std::unique_ptr<KVQPromoCloseButton> button) { mCloseButton = std::move(button); }
    bool dismissed() const { return mDismissed; }

    bool shouldStartLoad(Kestovar::Host::WebView& view, const Kestovar::Host::WebRequest& request,
                         Kestovar::Host::WebNavigationType type) override;

private:
    Kestovar::Host::WebViewOptions mWebOptions;
    std::unique_ptr<Kestovar::Host::WebView> mWebView;
    std::unique_ptr<KVQPromoCloseButton> mCloseButton;
    bool mViewLoaded = false;
    bool mDismissed = false;
};

} // namespace Ondrel::Promotion
