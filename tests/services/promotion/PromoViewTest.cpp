// The interstitial view: the close button's corner table and cross, tapped
// links going to the delegate or the link opener while the page still loads
// them, dismissal, and the host's web-view stand-in writing its page and
// reporting itself closed in a run.

#include "promotion/KVQPromoViewController.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

using namespace Ondrel::Promotion;
using Kestovar::Host::LinkOpener;
using Kestovar::Host::LinkOpenerOptions;
using Kestovar::Host::WebView;
using Kestovar::Host::WebViewOptions;

// Checks each case twice, through the static closeButtonOrigin and through a controller given the
// same values, so the computation and the layout after loadView cannot drift apart.
TEST(PromoView, CloseButtonOriginsFollowTheCornerTable)
{
    struct Case
    {
        PromoRect frame;
        PromoSize button;
        int position;
        int orientation;
        PromoPoint origin;
    };
    const PromoRect screen{{10, 20}, {320, 480}};
    // The button stays one unit inside the frame: at position 3, x is 10 + 320 - 26 - 1 = 303 and
    // y is 20 + 480 - 30 - 1 = 469. Position 1 falls back to (0, 0) for orientations 0 and 5,
    // while position 2 still gets its corner with orientation 0. Positions -1 and 4 also give (0,
    // 0), without the frame's own offset.
    const std::vector<Case> cases = {
        {{{0, 0}, {320, 480}}, {26, 26}, 0, 1, {1, 1}},
        {screen, {26, 26}, 0, 1, {11, 21}},
        {screen, {26, 30}, 1, 3, {10 + 320 - 27, 21}},
        {screen, {26, 30}, 1, 0, {0, 0}},
        {screen, {26, 30}, 1, 5, {0, 0}},
        {screen, {26, 30}, 2, 0, {11, 20 + 480 - 31}},
        {screen, {26, 30}, 3, 2, {10 + 320 - 27, 20 + 480 - 31}},
        {screen, {26, 30}, 4, 1, {0, 0}},
        {screen, {26, 30}, -1, 1, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " orientation " << c.orientation);
        EXPECT_EQ(KVQPromoViewController::closeButtonOrigin(c.frame, c.button, c.position, c.orientation), c.origin);
        KVQPromoViewController controller(c.frame);
        // Size, position and orientation go in before loadView, because the button's frame is read
        // straight after it with no further layout call.
        controller.buttonSize = c.button;
        controller.buttonPosition = c.position;
        controller.interfaceOrientation = c.orientation;
        controller.loadView();
        EXPECT_EQ(controller.closeButton()->frame(), (PromoRect{c.origin, c.button}));
    }
}

TEST(PromoView, CloseButtonDefaultsAndDrawing)
{
    KVQPromoViewController controller({{0, 0}, {320, 480}});
    controller.loadView();
    const KVQPromoCloseButton& button = *controller.closeButton();
    EXPECT_EQ(button.frame(), (PromoRect{{1, 1}, {26, 26}}));
    EXPECT_EQ(button.fillColor(), (PromoColour{0, 0, 0, 1}));
    EXPECT_EQ(button.strokeColor(), (PromoColour{1, 1, 1, 1}));
    using Line = KVQPromoCloseButton::Line;
    const auto cross = button.cross();
    // Both strokes are centred on the middle of the 26 by 26 button and reach 4.5 units either
    // way: 13 - 4.5 = 8.5 and 13 + 4.5 = 17.5.
    EXPECT_EQ(cross[0], (Line{{8.5, 8.5}, {17.5, 17.5}}));
    EXPECT_EQ(cross[1], (Line{{17.5, 8.5}, {8.5, 17.5}}));
    // The inner edge is inset by 2 on all sides, so 26 - 2 * 2 leaves 22.
    EXPECT_EQ(KVQPromoCloseButton::newInnerEdgePathInRect(button.bounds()), (PromoRect{{2, 2}, {22, 22}}));
    const auto highlight = button.highlightLine();
    EXPECT_EQ(highlight[0], (PromoPoint{13, 0}));
    // 13 * 1.4 has no exact binary value, so this one is compared with a tolerance, unlike the
    // half units above.
    EXPECT_DOUBLE_EQ(highlight[1].y, 13 * 1.4);
}

TEST(PromoView, TappedLinksGoToTheDelegateOrTheOpenerAndStillLoad)
{
    for (const bool delegateTakesLinks : {true, false})
    {
        SCOPED_TRACE(delegateTakesLinks);
        std::vector<std::string> launched;
        LinkOpenerOptions options;
        options.allowedHosts = {"maker.example"};
        // Replaces the real launch, so the test starts no browser; returning true reports the
        // launch as successful to the opener.
        options.launch = [&](const std::vector<std::string>& arguments) {
            launched.push_back(arguments.back());
            return true;
        };
        LinkOpener opener(options);
        KVQPromoViewController controller({{0, 0}, {320, 480}});
        controller.opener = &opener;
        std::vector<std::string> taken;
        // In the other pass wantsOpenURL stays empty, and that is what sends the link to the
        // opener.
        if (delegateTakesLinks)
            controller.delegate.wantsOpenURL = [&](const std::string& url) { taken.push_back(url); };
        controller.loadInterstitial("<a href=\"https://maker.example/g\">g</a>");
        ASSERT_EQ(controller.webView()->loads().size(), 1u);
        EXPECT_TRUE(controller.webView()->loads()[0].html);
        EXPECT_EQ(controller.webView()->loads()[0].baseURL, "");

        // The tap returns true and adds a second entry to loads(), after the HTML itself, whoever
        // took the link. Handing a link over does not cancel its loading in the view.
        EXPECT_TRUE(controller.webView()->tapLink("https://maker.example/g"));
        EXPECT_EQ(controller.webView()->loads().size(), 2u);
        // The link reaches exactly one receiver: a delegate that takes links keeps the opener's
        // list empty.
        EXPECT_EQ(taken, delegateTakesLinks ? std::vector<std::string>{"https://maker.example/g"}
                                            : std::vector<std::string>{});
        EXPECT_EQ(opener.opened(), delegateTakesLinks ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"https://maker.example/g"});
    }
}

TEST(PromoView, DismissStopsDetachesClosesAndTellsTheDelegate)
{
    for (const bool presented : {true, false})
    {
        SCOPED_TRACE(presented);
        KVQPromoViewController controller({{0, 0}, {320, 480}});
        std::vector<std::string> calls;
        // One way out is set per pass: dismissAnimated for a presented controller,
        // removeFromParent for an embedded one. The shared call list also fixes the order, with
        // the delegate told last.
        if (presented)
            controller.dismissAnimated = [&](bool animated) { calls.push_back(animated ? "animated" : "plain"); };
        else
            controller.removeFromParent = [&] { calls.push_back("removed"); };
        controller.delegate.didDismissInterstitial = [&] { calls.push_back("delegate"); };
        controller.loadInterstitial("<p>x</p>");
        // The pointer is taken before the dismissal and read after it, so the controller must keep
        // its web view alive through dismissal, stopped and detached but not destroyed.
        WebView* view = controller.webView();
        controller.closeButtonTapped();
        EXPECT_EQ(view->stops(), 1);
        EXPECT_EQ(view->delegate(), nullptr);
        EXPECT_EQ(calls, (std::vector<std::string>{presented ? "animated" : "removed", "delegate"}));
        EXPECT_TRUE(controller.dismissed());
    }
}

TEST(PromoView, RotationFollowsTheDelegateOrIsAlwaysAllowed)
{
    KVQPromoViewController controller({{0, 0}, {320, 480}});
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(3));
    // Set on a controller that has already answered once, so the callback has to be consulted at
    // the time of the question.
    controller.delegate.isInterfaceOrientationSupported = [](int orientation) { return orientation == 1; };
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(1));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(3));
}

TEST(PromoView, StandInWritesThePageAndReportsClosedInARun)
{
    Kestovar::Testing::TempFolder folder;
    WebViewOptions options;
    options.pageFolder = folder.file("web");
    options.closeAfterLoad = true;
    KVQPromoViewController controller({{0, 0}, {320, 480}}, options);
    int dismissed = 0;
    controller.delegate.didDismissInterstitial = [&] { ++dismissed; };
    controller.loadView();
    // The handler needs the web view that loadView made, and must be in place before the load:
    // with closeAfterLoad the view closes within loadInterstitial, as the checks below run without
    // pumping a queue.
    controller.webView()->setClosedHandler([&] { controller.dismiss(); });
    controller.loadInterstitial("<p>hello</p>");
    EXPECT_TRUE(controller.webView()->closed());
    EXPECT_EQ(dismissed, 1);
    std::ifstream in(controller.webView()->pageFile());
    std::stringstream text;
    text << in.rdbuf();
    // The page must reach the file unchanged, with no wrapper added around the HTML.
    EXPECT_EQ(text.str(), "<p>hello</p>");
}

} // namespace
