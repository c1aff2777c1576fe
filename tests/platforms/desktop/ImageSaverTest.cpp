// Saving a picture named by a web address: fetched over https from an
// allowed host only (a local server with a throw-away certificate here), at
// most 10 MB, decoded, and written as a PNG into the photo folder.

#include "ImageSaver.h"

#include "ServiceSettings.h"

#include "support/host/HostileImages.h"
#include "support/host/LocalHttpsServer.h"
#include "support/host/PngWriter.h"
#include "support/host/TempFolder.h"

#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace Ondrel
{
namespace
{

namespace fs = std::filesystem;

// SetUp gives the saver the local server's port and certificate; save() then plays the main
// thread, draining mQueue until the saver answers.
class ImageSaverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.running());
        mServer.serve("/picture.png",
                      Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(3, 2, 9, 8, 7, 255), 3, 2),
                      "image/png");
        // One byte over the limit, so this is the shortest body that must be refused for its size.
        mServer.serve("/huge.png", std::string(ImageSaver::MAX_BYTES + 1, 'x'), "image/png");
        mServer.serve("/page.html", "<html>not a picture</html>", "text/html");
        // Small bodies whose headers claim pictures far beyond a level's, or
        // formats no picture of ours comes in.
        for (const Kestovar::Testing::HostileImage& image : Kestovar::Testing::hostileImages())
        {
            // The name is built before the push, so the paths count from /hostile0.png, and back()
            // below is the path just added.
            mHostile.push_back("/hostile" + std::to_string(mHostile.size()) + ".png");
            mServer.serve(mHostile.back(), image.bytes, "image/png");
        }
        ImageSaver::Options options;
        // The port is part of the entry: the same address with another port is not on the list.
        options.allowedHosts = {"127.0.0.1:" + std::to_string(mServer.port())};
        options.photoFolder = mFolder.file("Photos");
        options.caFile = mServer.caFile();
        options.timeoutSeconds = 20;
        mSaver = std::make_unique<ImageSaver>(options, mQueue);
    }

    // started is what the call itself returned; the other three keep these defaults until the
    // callback runs, so a request without an answer reads as answered == false.
    struct Outcome
    {
        bool started = false;
        bool answered = false;
        bool ok = false;
        std::string file;
    };

    // Asks for the address and waits (a few seconds at most) for the answer.
    Outcome save(const std::string& url)
    {
        Outcome outcome;
        outcome.started = mSaver->downloadImageToPhotoRoll(url, [&](bool ok, const std::string& file) {
            outcome.answered = true;
            outcome.ok = ok;
            outcome.file = file;
        });
        // A refused request skips the loop. Otherwise 2000 rounds of 10 ms give about 20 seconds,
        // as long as the saver's own timeoutSeconds.
        for (int i = 0; outcome.started && !outcome.answered && i < 2000; ++i)
        {
            mQueue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return outcome;
    }

    Kestovar::Testing::LocalHttpsServer mServer;
    Kestovar::Testing::TempFolder mFolder;
    Kestovar::Host::MainThreadQueue mQueue;
    // Declared after the server, the folder and the queue, so it is destroyed before them and does
    // not outlive the queue it was given.
    std::unique_ptr<ImageSaver> mSaver;
    std::vector<std::string> mHostile;
};

TEST_F(ImageSaverTest, APictureFromAnAllowedHttpsHostIsSavedAsAPng)
{
    const Outcome saved = save(mServer.url("/picture.png"));
    ASSERT_TRUE(saved.answered);
    ASSERT_TRUE(saved.ok) << saved.file;
    EXPECT_EQ(fs::path(saved.file).parent_path(), fs::path(mFolder.file("Photos")));
    int width = 0, height = 0, channels = 0;
    // Asking for RGBA gives four bytes a pixel whatever the file holds, so pixels[0] is the first
    // pixel's red and pixels[2] its blue; checking both would show swapped channels.
    unsigned char* pixels = SOIL_load_image(saved.file.c_str(), &width, &height, &channels, SOIL_LOAD_RGBA);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(pixels[0], 9);
    EXPECT_EQ(pixels[2], 7);
    SOIL_free_image_data(pixels);
}

TEST_F(ImageSaverTest, OtherAddressesAndBodiesSaveNothing)
{
    struct Case
    {
        std::string url;
        bool started;
    };
    const std::string port = std::to_string(mServer.port());
    // The first four are refused at once: plain http, a host name that differs from the listed
    // text though it means this machine, a file address, and a port not listed. The last three
    // pass the address check and fail only in the answer: too long, not a picture, never served.
    std::vector<Case> cases = {Case{"http://127.0.0.1:" + port + "/picture.png", false},
                               Case{"https://localhost:" + port + "/picture.png", false},
                               Case{"file:///etc/passwd", false},
                               Case{"https://127.0.0.1:1/picture.png", false},
                               Case{mServer.url("/huge.png"), true},
                               Case{mServer.url("/page.html"), true},
                               Case{mServer.url("/missing.png"), true}};
    for (const std::string& path : mHostile)
    {
        cases.push_back(Case{mServer.url(path), true});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const Outcome outcome = save(c.url);
        EXPECT_EQ(outcome.started, c.started);
        if (c.started)
        {
            EXPECT_TRUE(outcome.answered);
            EXPECT_FALSE(outcome.ok);
        }
    }
    // A missing folder and an empty one both pass; what counts is that no case left a file behind.
    EXPECT_FALSE(fs::exists(mFolder.file("Photos")) && !fs::is_empty(mFolder.file("Photos")));
}

TEST(ImageSaverTrust, AServerWhoseCertificateIsNotTrustedSavesNothing)
{
    Kestovar::Testing::LocalHttpsServer server;
    ASSERT_TRUE(server.running());
    server.serve("/picture.png", Kestovar::Testing::encodePNG(Kestovar::Testing::solidRGBA(1, 1, 1, 2, 3, 255), 1, 1),
                 "image/png");
    Kestovar::Testing::TempFolder folder;
    Kestovar::Host::MainThreadQueue queue;
    ImageSaver::Options options;
    options.allowedHosts = {"127.0.0.1:" + std::to_string(server.port())};
    options.photoFolder = folder.file("Photos");
    options.caFile = folder.file("none.pem"); // trusts nothing
    ImageSaver saver(options, queue);
    // ok starts as true, so the false expected below can only come from the callback.
    bool answered = false, ok = true;
    // The host is on the list, so the request starts; the certificate is met only while
    // connecting, and its refusal comes through the callback.
    ASSERT_TRUE(saver.downloadImageToPhotoRoll(server.url("/picture.png"), [&](bool saved, const std::string&) {
        answered = true;
        ok = saved;
    }));
    for (int i = 0; !answered && i < 2000; ++i)
    {
        queue.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(answered);
    EXPECT_FALSE(ok);
}

TEST(ImageSaverOptionsTest, TheSettingsNameTheHostsFolderAndCertificatesElseTheSiteAndDocumentsDo)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> settings;
        std::vector<std::string> hosts;
        std::string folder;
        std::string caFile;
    };
    // Without settings the host is cut out of the site address and Photos is put under the
    // documents folder. A given list is split at its commas, the space after a comma is dropped
    // and a port stays with its host.
    const Case cases[] = {
        {"no settings", {}, {"maker.example"}, "/home/p/Documents/Photos", ""},
        {"all three",
         {{"image_hosts", "a.example, b.example:8443"}, {"photo_folder", "/pictures"}, {"ca_file", "/ca.pem"}},
         {"a.example", "b.example:8443"},
         "/pictures",
         "/ca.pem"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ImageSaver::Options options = ImageSaver::optionsFrom(Kestovar::Host::ServiceSettings(c.settings),
                                                                    "https://maker.example/", "/home/p/Documents");
        EXPECT_EQ(options.allowedHosts, c.hosts);
        EXPECT_EQ(options.photoFolder, c.folder);
        EXPECT_EQ(options.caFile, c.caFile);
    }
}

} // namespace
} // namespace Ondrel
