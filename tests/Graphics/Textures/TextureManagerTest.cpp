/*
 * Runs the texture manager against a headless GL context and files held in memory, then checks
 * which objects the cache returns, how often a file was read and whether a GL texture exists. The
 * fixture gives each test its own name prefix and empties the cache before the context goes away.
 * Tests store files first, request textures or atlases, and learn of completion from recorder
 * callbacks. The cache tells what it alone holds from what a test still holds, so the lifetime of
 * local shared pointers is part of what is tested.
 */
#include "Graphics/Textures/TextureManager.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Subtexture.h"
#include "Graphics/Textures/Texture2D.h"

#include "TextureTestFixture.h"
#include "support/MemoryFileHandler.h"

using namespace Kestovar;
using namespace Kestovar::Testing;

namespace
{

// Entry i of lists and entry i of textures come from the same call. The cast from void* is
// unchecked, so use this recorder only for atlas loads and reloads; plain texture loads send a
// string instead.
class AtlasRecorder : public Callback
{
public:
    void invoke(void* data) override
    {
        auto* params = static_cast<TextureAtlasLoadedParameters*>(data);
        lists.push_back(params->imageListFileName);
        textures.push_back(params->texture);
    }
    std::vector<std::string> lists;
    // An entry is null when the image list could not be used. Otherwise it shares ownership, so a
    // recorded atlas counts as held from outside the cache while the recorder lives.
    std::vector<SharedPtr<Texture>> textures;
};

// A null recorder gives a null callback, which is how get() asks for no notification.
template <class T>
SharedPtr<Callback> asCallback(const SharedPtr<T>& recorder)
{
    return static_pointer_cast<Callback>(recorder);
}

class TextureManagerTest : public HeadlessGLTest
{
protected:
    TextureManagerTest() : HeadlessGLTest(64, 64) {}

    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the manager is used.
        if (HasFatalFailure())
        {
            return;
        }
        GraphicsGL::resetState();
        manager = TextureManager::getManager();
        manager->ignoreMemoryWarning = false;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name becomes the folder, for example /T/AtlasesLoadLazily/, so settings
        // stored by one test cannot match the file names of another.
        dir = std::string("/T/") + info->name() + "/";
    }

    void TearDown() override
    {
        // Nothing of this context may outlive it in the cache.
        manager->ignoreMemoryWarning = false;
        // An ignored warning frees nothing, hence the flag reset just above. Passing true also
        // evicts textures marked alwaysInMemory, which false would leave cached. The test body's
        // own pointers are gone by now, so they hold nothing back.
        manager->memoryWarning(true);
        HeadlessGLTest::TearDown();
    }

    void png(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        files.setFile(dir + name, encodePNG(solidRGBA(w, h, r, g, b, a), w, h));
    }

    // With defer set, the manager creates the object and calls back without reading the file. A
    // caller that drops the result leaves the cache as the only holder.
    SharedPtr<Texture> get(const std::string& name, SharedPtr<LoadRecorder> recorder = SharedPtr<LoadRecorder>(),
                           bool defer = false)
    {
        return manager->getTexture(dir + name, asCallback(recorder), FileManager::PLATFORM_TAGGED, defer);
    }

    // Asks GL itself rather than settings_, which proves that a changed setting reached the GL
    // texture. The direct glBindTexture bypasses GraphicsGL, so its record of bindings is reset
    // before returning.
    static GLint minFilterOf(const SharedPtr<Texture>& t)
    {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, t->name_);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        GraphicsGL::resetTextureBindings();
        return value;
    }

    KestovarTest::MemoryFileHandler files;
    TextureManager* manager = nullptr;
    std::string dir;
};

TEST_F(TextureManagerTest, OneTexturePerNameReadOnce)
{
    png("a.png", 4, 4, 1, 2, 3);
    SharedPtr<LoadRecorder> first(new LoadRecorder()), second(new LoadRecorder());
    SharedPtr<Texture> a = get("a.png", first);
    SharedPtr<Texture> b = get("a.png", second);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_TRUE(a->hasGLTexture());
    EXPECT_EQ(files.readCount(dir + "a.png"), 1);
    EXPECT_EQ(first->names, std::vector<std::string>{dir + "a.png"});
    EXPECT_EQ(second->names, std::vector<std::string>{dir + "a.png"});
}

TEST_F(TextureManagerTest, UncompressedExtensionRedirectsUnsupportedNames)
{
    png("a.png", 2, 2, 1, 2, 3);
    TextureSettings settings;
    settings.uncompressedExt = "png";
    // Stored under the name without an extension, the settings still apply to the request for
    // a.kestex below.
    manager->setTextureSettings(dir + "a", settings);
    SharedPtr<Texture> viaRaw = get("a.kestex");
    EXPECT_EQ(viaRaw->getFileName(), dir + "a.png");
    EXPECT_EQ(manager->getCachedTexture(dir + "a.png").get(), viaRaw.get());
    // The entry goes under the redirected name only, so a lookup by the requested name finds
    // nothing.
    EXPECT_FALSE(manager->getCachedTexture(dir + "a.kestex"));
    // A supported extension is left alone.
    SharedPtr<Texture> viaJpg = get("a.jpg");
    EXPECT_EQ(viaJpg->getFileName(), dir + "a.jpg");
    EXPECT_NE(viaJpg.get(), viaRaw.get());
}

TEST_F(TextureManagerTest, DeferredTexturesAreCreatedWithoutReading)
{
    png("d.png", 2, 2, 1, 2, 3);
    SharedPtr<LoadRecorder> recorder(new LoadRecorder());
    SharedPtr<Texture> t = get("d.png", recorder, true);
    EXPECT_EQ(recorder->names, std::vector<std::string>{dir + "d.png"});
    EXPECT_FALSE(t->hasGLTexture());
    EXPECT_EQ(files.readCount(dir + "d.png"), 0);
    EXPECT_TRUE(manager->getTextureSettings(dir + "d.png").reloadNeeded);
    // The next request that does not defer reads it.
    SharedPtr<Texture> again = get("d.png");
    // The read fills the existing object, so a pointer taken while the load was deferred becomes
    // usable without being fetched again.
    EXPECT_EQ(again.get(), t.get());
    EXPECT_TRUE(t->hasGLTexture());
    EXPECT_EQ(files.readCount(dir + "d.png"), 1);
}

TEST_F(TextureManagerTest, SettingsFileRecords)
{
    png("s.png", 2, 2, 200, 100, 50, 128);
    // Caching s.png first makes its record take the reload path; u.png and v.png have no cached
    // texture when their records arrive.
    SharedPtr<Texture> cached = get("s.png");
    files.setFile(dir + "settings.xml",
                  "<TextureSettings>\n"
                  "  <Texture name=\"" +
                      dir +
                      "s.png\" minFilter=\"NEAREST\" premultiplyAlpha=\"true\"/>\n"
                      "  <Texture name=\"" +
                      dir +
                      "u.png\" colorspace=\"r8g8b8a8\" wrapU=\"REPEAT\"\n"
                      "           magFilter=\"cubic\" alwaysInMemory=\"yes\" uncompressedExt=\"png\"/>\n"
                      "  <Texture name=\"" +
                      dir +
                      "v.png\" colorspace=\"RGBA4444\" alphaScale=\"0.5\"/>\n"
                      "  <Texture name=\"" +
                      dir +
                      "nan.png\" alphaScale=\"nan\"/>\n"
                      "  <Texture minFilter=\"nearest\"/>\n"
                      "  <Other name=\"" +
                      dir +
                      "w.png\" minFilter=\"nearest\"/>\n"
                      "</TextureSettings>\n");
    // The records mix upper and lower case values, yes counts as true, and the filter name cubic
    // ends up as GL_LINEAR.
    manager->loadTextureSettings(dir + "settings.xml");

    // The cached texture was reloaded premultiplied and samples with the new filter.
    EXPECT_EQ(cached->settings_.minFilter, GLenum(GL_NEAREST));
    EXPECT_TRUE(cached->settings_.premultiplyAlpha);
    EXPECT_EQ(minFilterOf(cached), GL_NEAREST);
    // One read for the first get() and one for the reload: premultiplying needs the file's pixels
    // again, whereas a filter alone could be changed on the existing GL texture.
    EXPECT_EQ(files.readCount(dir + "s.png"), 2);
    TextureSettings s = manager->getTextureSettings(dir + "s.png");
    EXPECT_FALSE(s.reloadNeeded);
    EXPECT_TRUE(s.applyNeeded); // applied by the next request
    get("s.png");
    EXPECT_FALSE(manager->getTextureSettings(dir + "s.png").applyNeeded);

    // Records for names not cached keep no dirty flags.
    TextureSettings u = manager->getTextureSettings(dir + "u.png");
    EXPECT_EQ(u.colorspace, ColorspaceR8G8B8A8);
    EXPECT_EQ(u.wrapU, GLenum(GL_REPEAT));
    EXPECT_EQ(u.magFilter, GLenum(GL_LINEAR));
    EXPECT_TRUE(u.alwaysInMemory);
    EXPECT_EQ(u.uncompressedExt, "png");
    EXPECT_FALSE(u.reloadNeeded);
    EXPECT_FALSE(u.applyNeeded);
    TextureSettings v = manager->getTextureSettings(dir + "v.png");
    EXPECT_EQ(v.colorspace, ColorspaceR4G4B4A4);
    EXPECT_FLOAT_EQ(v.alphaScale, 0.5f);
    // A scale that is not a finite number is refused and the default stays.
    EXPECT_FLOAT_EQ(manager->getTextureSettings(dir + "nan.png").alphaScale, 1.0f);
    // Other elements are skipped.
    EXPECT_EQ(manager->getTextureSettings(dir + "w.png").minFilter, GLenum(GL_LINEAR));
}

TEST_F(TextureManagerTest, MissingOrMalformedSettingsFilesChangeNothing)
{
    manager->loadTextureSettings(dir + "none.xml");
    // The record itself is well formed, but its root is not TextureSettings, so the nearest filter
    // must not reach x.png.
    files.setFile(dir + "bad.xml", "<Wrong><Texture name=\"" + dir + "x.png\" minFilter=\"nearest\"/></Wrong>");
    manager->loadTextureSettings(dir + "bad.xml");
    files.setFile(dir + "cut.xml", "<TextureSettings><Texture name=\"");
    manager->loadTextureSettings(dir + "cut.xml");
    EXPECT_EQ(manager->getTextureSettings(dir + "x.png").minFilter, GLenum(GL_LINEAR));
}

// Template for atlasList(): the first %s is the folder of the atlas image, the second the base
// path put before each Image name. broken.png has two rect numbers instead of four and Note is not
// an Image, so neither may yield a subtexture. A literal percent sign added here would have to be
// doubled for snprintf.
const char* kAtlasList = "<ImageList imgSize=\"256 512\" file=\"%satlas.png\" textureBasePath=\"%s\" "
                         "drawScale=\"0.5\">\n"
                         "  <Image name=\"one.png\" rect=\"10 20 30 40\" offset=\"1 2\"/>\n"
                         "  <Image name=\"two.png\" rect=\"0 0 128 256\" offset=\"0 0\"/>\n"
                         "  <Image name=\"broken.png\" rect=\"1 2\" offset=\"0 0\"/>\n"
                         "  <Note name=\"ignored.png\"/>\n"
                         "</ImageList>\n";

// snprintf stops at 1023 characters, so a much longer folder name would yield truncated XML rather
// than overrun the buffer.
std::string atlasList(const std::string& dir)
{
    char text[1024];
    std::snprintf(text, sizeof text, kAtlasList, dir.c_str(), dir.c_str());
    return text;
}

TEST_F(TextureManagerTest, AtlasesLoadLazily)
{
    files.setFile(dir + "atlas.imagelist", atlasList(dir));
    png("atlas.png", 256, 512, 9, 8, 7);
    SharedPtr<AtlasRecorder> recorder(new AtlasRecorder());
    // Loading the list puts the atlas and its subtextures in the cache as objects without GL
    // textures; reading the image waits until a subtexture is requested.
    manager->loadTextureAtlas(dir + "atlas.imagelist", asCallback(recorder));
    ASSERT_EQ(recorder->lists, std::vector<std::string>{dir + "atlas.imagelist"});
    ASSERT_TRUE(recorder->textures[0]);
    SharedPtr<Texture> atlas = recorder->textures[0];
    EXPECT_EQ(atlas->getFileName(), dir + "atlas.png");
    // Registered, not read.
    EXPECT_FALSE(atlas->hasGLTexture());
    EXPECT_EQ(files.readCount(dir + "atlas.png"), 0);
    SharedPtr<Texture> cachedOne = manager->getCachedTexture(dir + "one.png");
    ASSERT_TRUE(cachedOne);
    EXPECT_FALSE(cachedOne->hasGLTexture());
    EXPECT_FALSE(manager->getCachedTexture(dir + "broken.png"));
    EXPECT_FALSE(manager->getCachedTexture(dir + "ignored.png"));

    // The first subtexture request reads the atlas and serves every sibling.
    SharedPtr<Texture> one = get("one.png");
    EXPECT_EQ(one.get(), cachedOne.get());
    EXPECT_EQ(files.readCount(dir + "atlas.png"), 1);
    EXPECT_TRUE(atlas->hasGLTexture());
    // Subtextures share the atlas's GL name instead of owning one, so two.png has it too before
    // being requested.
    EXPECT_EQ(one->name_, atlas->name_);
    EXPECT_EQ(manager->getCachedTexture(dir + "two.png")->name_, atlas->name_);
    SharedPtr<Texture> two = get("two.png");
    EXPECT_EQ(files.readCount(dir + "atlas.png"), 1);

    EXPECT_EQ(one->getType(), TextureTypeSubtexture);
    // The rect's size is multiplied by drawScale: 30 x 40 at 0.5 gives 15 x 20. The offset is not
    // scaled and stays 1, 2.
    EXPECT_EQ(one->width_, 15u);
    EXPECT_EQ(one->height_, 20u);
    EXPECT_EQ(one->size_, Vector2(15, 20));
    // Texture coordinates divide the unscaled rect edges by imgSize, 256 x 512: 10 / 256 and 20 /
    // 512 are both 0.0390625, (10 + 30) / 256 = 0.15625 and (20 + 40) / 512 = 0.1171875.
    EXPECT_FLOAT_EQ(one->minU_, 0.0390625f);
    EXPECT_FLOAT_EQ(one->minV_, 0.0390625f);
    EXPECT_FLOAT_EQ(one->maxU_, 0.15625f);
    EXPECT_FLOAT_EQ(one->maxV_, 0.1171875f);
    EXPECT_EQ(one->offset_, Vector2(1, 2));
    EXPECT_EQ(one->flags_, uint32_t(TextureFlagHasOffset));
    EXPECT_EQ(two->width_, 64u);
    EXPECT_FLOAT_EQ(two->maxU_, 0.5f);
}

TEST_F(TextureManagerTest, ImageListsAreReadOnce)
{
    files.setFile(dir + "atlas.imagelist", atlasList(dir));
    png("atlas.png", 256, 512, 9, 8, 7);
    // Holds back the handler's answers until answerPending(), so the second request arrives while
    // the first read is outstanding and has to join it.
    files.setDeferred(true);
    SharedPtr<AtlasRecorder> first(new AtlasRecorder()), second(new AtlasRecorder());
    manager->loadTextureAtlas(dir + "atlas.imagelist", asCallback(first));
    manager->loadTextureAtlas(dir + "atlas.imagelist", asCallback(second));
    EXPECT_TRUE(first->lists.empty());
    files.answerPending();
    files.setDeferred(false);
    ASSERT_EQ(first->textures.size(), 1u);
    ASSERT_EQ(second->textures.size(), 1u);
    EXPECT_EQ(first->textures[0].get(), second->textures[0].get());
    EXPECT_EQ(files.readCount(dir + "atlas.imagelist"), 1);

    // Once loaded, a request answers at once.
    SharedPtr<AtlasRecorder> third(new AtlasRecorder());
    manager->loadTextureAtlas(dir + "atlas.imagelist", asCallback(third));
    ASSERT_EQ(third->textures.size(), 1u);
    EXPECT_EQ(third->textures[0].get(), first->textures[0].get());
    EXPECT_EQ(files.readCount(dir + "atlas.imagelist"), 1);
}

TEST_F(TextureManagerTest, UnreadableImageListsStillAnswer)
{
    // Inputs that cannot become an atlas, labelled for failure messages. Each has to end in one
    // callback with the list's name and a null texture, so that no caller is left waiting.
    struct
    {
        const char* what;
        const char* contents; // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"not XML", "garbage"},
        {"wrong root", "<Images imgSize=\"1 1\" file=\"a.png\" textureBasePath=\"\"/>"},
        {"no imgSize", "<ImageList file=\"a.png\" textureBasePath=\"\"/>"},
        {"zero imgSize", "<ImageList imgSize=\"0 10\" file=\"a.png\" textureBasePath=\"\"/>"},
        {"NaN imgSize", "<ImageList imgSize=\"nan 10\" file=\"a.png\" textureBasePath=\"\"/>"},
        {"imgSize and more", "<ImageList imgSize=\"10 10 x\" file=\"a.png\" textureBasePath=\"\"/>"},
        {"infinite drawScale", "<ImageList imgSize=\"10 10\" file=\"a.png\" textureBasePath=\"\" drawScale=\"inf\"/>"}};
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string list = dir + "list" + std::to_string(n++) + ".imagelist";
        if (c.contents)
        {
            files.setFile(list, c.contents);
        }
        SharedPtr<AtlasRecorder> recorder(new AtlasRecorder());
        manager->loadTextureAtlas(list, asCallback(recorder));
        ASSERT_EQ(recorder->lists, std::vector<std::string>{list}) << c.what;
        EXPECT_FALSE(recorder->textures[0]) << c.what;
        // Nothing stays waiting: a later request reads again and can succeed.
        files.setFile(list, atlasList(dir));
        SharedPtr<AtlasRecorder> retry(new AtlasRecorder());
        manager->loadTextureAtlas(list, asCallback(retry));
        ASSERT_EQ(retry->textures.size(), 1u) << c.what;
        // This test stores no atlas.png, so the texture here is the registered, unread object; it
        // shows only that the list was parsed.
        EXPECT_TRUE(retry->textures[0]) << c.what;
        // The retried lists all describe the same atlas and subtexture names, so each is unloaded
        // before the next case registers them again.
        manager->unloadTextureAtlas(list);
    }
}

TEST_F(TextureManagerTest, UnloadingAtlases)
{
    EXPECT_FALSE(manager->unloadTextureAtlas(dir + "never.imagelist"));
    files.setFile(dir + "atlas.imagelist", atlasList(dir));
    png("atlas.png", 256, 512, 9, 8, 7);
    manager->loadTextureAtlas(dir + "atlas.imagelist", SharedPtr<Callback>());
    SharedPtr<Texture> held = get("one.png");
    // Unloading drops the atlas and its subtextures from the cache even though one.png is held;
    // that pointer keeps its GL texture alive. A second unload returns false because the list is
    // no longer known.
    EXPECT_TRUE(manager->unloadTextureAtlas(dir + "atlas.imagelist"));
    EXPECT_FALSE(manager->getCachedTexture(dir + "atlas.png"));
    EXPECT_FALSE(manager->getCachedTexture(dir + "one.png"));
    EXPECT_FALSE(manager->getCachedTexture(dir + "two.png"));
    EXPECT_TRUE(held->hasGLTexture()); // still usable where held
    EXPECT_FALSE(manager->unloadTextureAtlas(dir + "atlas.imagelist"));

    // Reloading reads the list again.
    SharedPtr<AtlasRecorder> recorder(new AtlasRecorder());
    manager->reloadTextureAtlas(dir + "atlas.imagelist", asCallback(recorder));
    ASSERT_EQ(recorder->textures.size(), 1u);
    EXPECT_TRUE(manager->getCachedTexture(dir + "two.png"));
    EXPECT_EQ(files.readCount(dir + "atlas.imagelist"), 2);
}

TEST_F(TextureManagerTest, MemoryWarningsFreeWhatOnlyTheCacheHolds)
{
    png("held.png", 2, 2, 1, 1, 1);
    png("loose.png", 2, 2, 1, 1, 1);
    png("kept.png", 2, 2, 1, 1, 1);
    TextureSettings always;
    always.alwaysInMemory = true;
    manager->setTextureSettings(dir + "kept.png", always);
    files.setFile(dir + "atlas.imagelist", atlasList(dir));
    png("atlas.png", 256, 512, 9, 8, 7);
    manager->loadTextureAtlas(dir + "atlas.imagelist", SharedPtr<Callback>());

    // This reference lasts through the warnings below; the results of the next three requests are
    // dropped at once.
    SharedPtr<Texture> held = get("held.png");
    get("loose.png");
    get("kept.png");
    get("one.png"); // reads the atlas; nothing outside the cache holds the subtexture

    // While this is set, even a warning with true frees nothing.
    manager->ignoreMemoryWarning = true;
    manager->memoryWarning(true);
    EXPECT_TRUE(manager->getCachedTexture(dir + "loose.png"));
    manager->ignoreMemoryWarning = false;

    // The milder warning frees what only the cache holds but spares textures marked
    // alwaysInMemory.
    manager->memoryWarning(false);
    EXPECT_TRUE(manager->getCachedTexture(dir + "held.png"));
    EXPECT_FALSE(manager->getCachedTexture(dir + "loose.png"));
    EXPECT_TRUE(manager->getCachedTexture(dir + "kept.png"));
    EXPECT_FALSE(manager->getCachedTexture(dir + "atlas.png")); // its subtextures let go of it
    // The subtexture's entry stays cached without a GL texture, so a later request for one.png can
    // still lead back to the atlas.
    SharedPtr<Texture> one = manager->getCachedTexture(dir + "one.png");
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->hasGLTexture());

    manager->memoryWarning(true);
    // With true, alwaysInMemory no longer protects a texture, but an outside reference still does.
    EXPECT_FALSE(manager->getCachedTexture(dir + "kept.png"));
    EXPECT_TRUE(manager->getCachedTexture(dir + "held.png"));

    // A dropped atlas is read again when a subtexture is asked for.
    SharedPtr<Texture> again = get("one.png");
    EXPECT_TRUE(again->hasGLTexture());
    EXPECT_EQ(files.readCount(dir + "atlas.png"), 2);
}

TEST_F(TextureManagerTest, AHeldSubtextureKeepsItsAtlas)
{
    files.setFile(dir + "atlas.imagelist", atlasList(dir));
    png("atlas.png", 256, 512, 9, 8, 7);
    manager->loadTextureAtlas(dir + "atlas.imagelist", SharedPtr<Callback>());
    SharedPtr<Texture> one = get("one.png");
    // Nothing outside refers to the atlas directly, but the held subtexture keeps it alive, so
    // even the stronger warning leaves it cached.
    manager->memoryWarning(true);
    EXPECT_TRUE(manager->getCachedTexture(dir + "atlas.png"));
    EXPECT_TRUE(one->hasGLTexture());
}

TEST_F(TextureManagerTest, ReloadingFromDisk)
{
    // Not cached: nothing to reload, and the caller still hears back.
    SharedPtr<LoadRecorder> none(new LoadRecorder());
    manager->reloadTextureFromDisk(dir + "absent.png", asCallback(none));
    EXPECT_EQ(none->names, std::vector<std::string>{dir + "absent.png"});
    EXPECT_FALSE(manager->getCachedTexture(dir + "absent.png"));

    png("r.png", 2, 2, 200, 100, 50, 128);
    TextureSettings premultiplied;
    premultiplied.premultiplyAlpha = true;
    manager->setTextureSettings(dir + "r.png", premultiplied);
    SharedPtr<Texture> before = get("r.png");
    png("r.png", 4, 4, 200, 100, 50, 128);
    SharedPtr<LoadRecorder> recorder(new LoadRecorder());
    manager->reloadTextureFromDisk(dir + "r.png", asCallback(recorder));
    EXPECT_EQ(recorder->names, std::vector<std::string>{dir + "r.png"});
    SharedPtr<Texture> after = manager->getCachedTexture(dir + "r.png");
    ASSERT_TRUE(after);
    // Reloading caches a new object rather than refilling the old one, so holders of the old
    // pointer must fetch the texture again to see the 4 x 4 image.
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(after->size_, Vector2(4, 4));
    // Settings belong to the name, not to the object, so they carry over to the replacement.
    EXPECT_TRUE(after->settings_.premultiplyAlpha);
    EXPECT_TRUE(before->hasGLTexture()); // the old object lives on where held

    // A subtexture reloads through its atlas.
    files.setFile(dir + "atlas.imagelist", atlasList(dir));
    png("atlas.png", 256, 512, 9, 8, 7);
    manager->loadTextureAtlas(dir + "atlas.imagelist", SharedPtr<Callback>());
    SharedPtr<LoadRecorder> subRecorder(new LoadRecorder());
    manager->reloadTextureFromDisk(dir + "one.png", asCallback(subRecorder));
    // The callback carries the atlas's name, not the requested one.png, so a caller cannot match
    // it against the name it asked for.
    EXPECT_EQ(subRecorder->names, std::vector<std::string>{dir + "atlas.png"});
    EXPECT_TRUE(manager->getCachedTexture(dir + "one.png")->hasGLTexture());
}

TEST_F(TextureManagerTest, ClearingAndDefaultSettings)
{
    png("c.png", 2, 2, 1, 1, 1);
    get("c.png");
    manager->clearTexture(dir + "c.png");
    EXPECT_FALSE(manager->getCachedTexture(dir + "c.png"));
    // Clearing a name that was never cached has no effect and must not fail.
    manager->clearTexture(dir + "never.png");

    // A name without stored settings yields a default record, not an error.
    TextureSettings defaults = manager->getTextureSettings(dir + "fresh.png");
    EXPECT_FALSE(defaults.premultiplyAlpha);
    EXPECT_EQ(defaults.minFilter, GLenum(GL_LINEAR));
    EXPECT_EQ(defaults.wrapU, GLenum(GL_CLAMP_TO_EDGE));
}

} // namespace
