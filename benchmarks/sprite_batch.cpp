// The sprite batch on a headless GL context: filling it with 10,000 textured
// quads of one texture, and with 1,000 strings of 20 glyphs, alone and with
// the flush that draws them. Counters give quads (or glyphs) per millisecond;
// the baseline writes the same vertices straight into an array, the least any
// batch can do.

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Graphics/Textures/Texture2D.h"
#include "HeadlessGLContext.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

// Shared by the batch runs and the raw baseline, so their quads_per_ms figures describe equal
// work.
constexpr int kQuads = 10000;
constexpr int kStrings = 1000;
constexpr int kSurface = 256;
// Twenty glyphs, no line breaks.
const std::string kText = "Batch the glyphs 42!";

// Members are destroyed in reverse order, so the context, declared first, outlives the texture.
// textureName is a plain number with no destructor, which is why releaseScene deletes it by hand.
struct Scene
{
    std::unique_ptr<Host::GLContext> context;
    SharedPtr<Texture> texture;
    GLuint textureName = 0;
    std::vector<Vector2> positions;
    std::vector<float> angles;
};

// On false the error is already set on the state and the caller must return before its timing
// loop. The context comes first because every GL call below needs a current one.
bool makeScene(benchmark::State& state, Scene& scene)
{
    Logger::mMinimalSeverityToLog = Logger::Warn; // no per-flush or per-read lines
    std::string error;
    Host::HeadlessGLOptions options;
    options.width = kSurface;
    options.height = kSurface;
    scene.context = Host::createHeadlessGLContext(options, error);
    if (!scene.context)
    {
        state.SkipWithError(("no GL context: " + error).c_str());
        return false;
    }
    // Each run makes a new context, while the setters skip calls whose value they remember.
    // Without the reset, values remembered from an earlier context could suppress calls this one
    // needs.
    GraphicsGL::resetState();
    ScreenCoord::setScreen(Vector2(kSurface, kSurface), Vector2(0, 0));
    SpriteBatch::setDefaultProjectionMatrix();
    glTranslatef(0.0f, 0.0f, -0.11f);
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glGenTextures(1, &scene.textureName);
    GraphicsGL::bindTexture(scene.textureName);
    const uint8_t pixels[4 * 4 * 4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // GL's default minifying filter expects mipmaps. Only level 0 is uploaded, so with the default
    // the texture would be incomplete and not sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    scene.texture = SharedPtr<Texture>(new Texture("bench", TextureTypeTexture2D));
    scene.texture->name_ = scene.textureName;
    scene.texture->maxU_ = 1.0f;
    scene.texture->maxV_ = 1.0f;

    // Fixed arithmetic instead of random numbers, so each run gets the same quads. For i = 7, x is
    // 259 % 256 = 3 and y is 637 % 256 = 125. Positions repeat after 256 quads. Angles climb from
    // 0 to 6.282, just short of a full turn in radians, then restart at i = 6283.
    for (int i = 0; i < kQuads; ++i)
    {
        scene.positions.emplace_back(float((i * 37) % kSurface), float((i * 91) % kSurface));
        scene.angles.push_back(0.001f * float(i % 6283));
    }
    return true;
}

// Call while the context is still alive. The cache must forget the name as well: GL may hand a
// deleted name out again, and a remembered binding would then make bindTexture skip a bind that is
// needed.
void releaseScene(Scene& scene)
{
    scene.texture = SharedPtr<Texture>();
    glDeleteTextures(1, &scene.textureName);
    GraphicsGL::forgetTexture(scene.textureName);
}

// Starts the batch but leaves it unflushed, so the caller decides whether the flush falls inside
// its timing.
void fillQuads(SpriteBatch& batch, const Scene& scene, bool rotated)
{
    batch.start();
    const Color colour(255, 255, 255, 255);
    const Vector2 size(4.0f, 4.0f);
    for (int i = 0; i < kQuads; ++i)
    {
        batch.drawQuad(0, scene.texture, scene.positions[i], rotated ? scene.angles[i] : 0.0f, size, colour,
                       VertexColorBlendMultiply);
    }
}

using Clock = std::chrono::steady_clock;

// Items per millisecond of the timed part, as a plain number.
void setPerMillisecond(benchmark::State& state, const char* name, double perIteration, double seconds)
{
    // With no time measured the counter is left out, which avoids dividing by zero. Example:
    // 10,000 quads over 50 iterations in 0.25 s give 500,000 / 250 = 2,000 per millisecond.
    if (seconds > 0.0)
    {
        state.counters[name] = perIteration * double(state.iterations()) / (seconds * 1000.0);
    }
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The least work a batch can do: six vertices per quad written into an array
// that already has room.
void QuadsBaselineRawVertices(benchmark::State& state)
{
    std::vector<PositionTextureColorVert> vertices(size_t(kQuads) * 6);
    std::vector<Vector2> positions;
    for (int i = 0; i < kQuads; ++i)
    {
        // The same formula as in makeScene, repeated here because the baseline needs no GL
        // context.
        positions.emplace_back(float((i * 37) % kSurface), float((i * 91) % kSurface));
    }
    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        PositionTextureColorVert* v = vertices.data();
        for (int i = 0; i < kQuads; ++i, v += 6)
        {
            // Half of the 4 x 4 size fillQuads passes, on each side of the centre: p = (37, 91)
            // spans 35 to 39 and 89 to 93. Doubling the first and last corners lets consecutive
            // quads share one triangle strip, joined by triangles of zero area.
            const Vector2 p = positions[i];
            v[0] = {p.x - 2, p.y + 2, 0, 1, 255, 255, 255, 255};
            v[1] = v[0];
            v[2] = {p.x + 2, p.y + 2, 1, 1, 255, 255, 255, 255};
            v[3] = {p.x - 2, p.y - 2, 0, 0, 255, 255, 255, 255};
            v[4] = {p.x + 2, p.y - 2, 1, 0, 255, 255, 255, 255};
            v[5] = v[4];
        }
        // Nothing reads the vertices, so without these two calls the compiler could drop the
        // writes being timed.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
        seconds += since(start);
    }
    setPerMillisecond(state, "quads_per_ms", kQuads, seconds);
}
BENCHMARK(QuadsBaselineRawVertices)->Unit(benchmark::kMicrosecond);

// Filling alone: the flush that empties the batch is left out of the timing.
void QuadsFill(benchmark::State& state)
{
    Scene scene;
    if (!makeScene(state, scene))
    {
        return;
    }
    const bool rotated = state.range(0) != 0;
    SpriteBatch batch;
    fillQuads(batch, scene, rotated); // the first frame sizes the pools
    batch.flush();
    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        fillQuads(batch, scene, rotated);
        // Read the clock before the flush. The same figure feeds both the counter and the
        // framework's iteration time.
        const double fill = since(start);
        seconds += fill;
        state.SetIterationTime(fill);
        batch.flush();
        // Waits for the drawing to end, so that it cannot overlap the next iteration's timed fill.
        glFinish();
    }
    setPerMillisecond(state, "quads_per_ms", kQuads, seconds);
    state.SetLabel(rotated ? "rotated" : "upright");
    releaseScene(scene);
}
// Argument 0 is upright, 1 rotated. Manual time makes the framework use the SetIterationTime
// values; otherwise flush and glFinish would count.
BENCHMARK(QuadsFill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Filling and drawing: the flush and the driver's rendering included.
void QuadsFillAndDraw(benchmark::State& state)
{
    Scene scene;
    if (!makeScene(state, scene))
    {
        return;
    }
    SpriteBatch batch;
    double seconds = 0.0;
    // No untimed first frame here, so the first iteration also pays for sizing the pools.
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        fillQuads(batch, scene, false);
        batch.flush();
        // Inside the timing on purpose: GL calls may return before anything is drawn.
        glFinish();
        seconds += since(start);
    }
    setPerMillisecond(state, "quads_per_ms", kQuads, seconds);
    releaseScene(scene);
}
// Wall-clock time, since CPU time of this thread would miss rendering done on driver threads.
BENCHMARK(QuadsFillAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The DejaVu Sans test font with its page texture.
struct FontScene
{
    // Declared first so that the font is destroyed while the GL context still exists.
    Scene scene;
    FileManager::FH_StandardFileSystem files;
    BitmapFont font;
    bool registered = false;

    // The file manager was given a pointer to files, so it must be unregistered before that member
    // goes. The flag stays false if makeScene failed and nothing was added.
    ~FontScene()
    {
        if (registered)
        {
            FileManager::getInstancePtr()->removeFileHandler(&files);
        }
    }
};

bool makeFontScene(benchmark::State& state, FontScene& f)
{
    if (!makeScene(state, f.scene))
    {
        return false;
    }
    f.files.addBasePath(KESTOVAR_FIXTURES_DIR, 0);
    FileManager::getInstancePtr()->addFileHandler(40, &f.files);
    f.registered = true;
    f.font.load("/Fonts/dejavu-sans-24.fnt", SharedPtr<Callback>());
    // Checked straight after load, with an empty callback: the font has to be ready when load
    // returns.
    if (!f.font.isLoaded() || f.font.getPageFiles().empty())
    {
        state.SkipWithError("the test font did not load");
        return false;
    }
    // The page name gets the font's folder prefixed. The shared pointer takes ownership, and the
    // raw pointer serves only for the loadFromFile call.
    auto* page = new Texture2D("/Fonts/" + f.font.getPageFiles()[0], TextureSettings());
    SharedPtr<Texture> texture(page);
    page->loadFromFile(SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED);
    f.font.appendTexture(texture);
    return true;
}

// Uses the first 1,000 of the scene's 10,000 positions, so kStrings must not exceed kQuads. Like
// fillQuads, it leaves the flush to the caller.
void fillStrings(SpriteBatch& batch, FontScene& f)
{
    batch.start();
    for (int i = 0; i < kStrings; ++i)
    {
        batch.drawString(0, &f.font, kText, f.scene.positions[i], 0.0f, 0.5f, Color::White, SpriteBatch::JUSTIFY_LEFT);
    }
}

void StringsFill(benchmark::State& state)
{
    FontScene f;
    if (!makeFontScene(state, f))
    {
        return;
    }
    SpriteBatch batch;
    // An untimed first frame, as in QuadsFill, keeps first-use costs out of the figures.
    fillStrings(batch, f);
    batch.flush();
    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        fillStrings(batch, f);
        const double fill = since(start);
        seconds += fill;
        state.SetIterationTime(fill);
        batch.flush();
        glFinish();
    }
    // Counts characters, the three spaces included: 1,000 strings of 20 make 20,000 per iteration,
    // so this is 20 times strings_per_ms.
    setPerMillisecond(state, "glyphs_per_ms", double(kStrings) * kText.size(), seconds);
    setPerMillisecond(state, "strings_per_ms", kStrings, seconds);
    releaseScene(f.scene);
}
BENCHMARK(StringsFill)->Unit(benchmark::kMicrosecond)->UseManualTime();

void StringsFillAndDraw(benchmark::State& state)
{
    FontScene f;
    if (!makeFontScene(state, f))
    {
        return;
    }
    SpriteBatch batch;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        fillStrings(batch, f);
        batch.flush();
        // The timing ends only after GL has finished, so the figures cover layout, flush and
        // rendering together.
        glFinish();
        seconds += since(start);
    }
    setPerMillisecond(state, "glyphs_per_ms", double(kStrings) * kText.size(), seconds);
    setPerMillisecond(state, "strings_per_ms", kStrings, seconds);
    releaseScene(f.scene);
}
BENCHMARK(StringsFillAndDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
