// What the GL state cache saves: a draw path calls the full set of setters
// before every draw. With nothing changed the cache answers each with one
// comparison; the baseline makes the same GL calls straight to the driver.
// Also the software PVRTC decode of a 512 x 512 image, paid once per load on
// drivers without PVRTC.

#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/PVRTCDecoder.h"
#include "Graphics/Textures/TextureFormats.h"
#include "HeadlessGLContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace GL = Kestovar::GraphicsGL;

namespace
{

std::unique_ptr<Kestovar::Host::GLContext> makeContext(benchmark::State& state)
{
    std::string error;
    Kestovar::Host::HeadlessGLOptions options;
    auto context = Kestovar::Host::createHeadlessGLContext(options, error);
    if (!context)
    {
        state.SkipWithError(("no GL context: " + error).c_str());
    }
    return context;
}

void CachedSettersUnchanged(benchmark::State& state)
{
    auto context = makeContext(state);
    if (!context)
    {
        return;
    }
    GL::resetState();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    for (auto _ : state)
    {
        GL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GL::setActiveTexture(0);
        GL::setTextureEnabled(true);
        GL::bindTexture(texture);
        GL::setTextureEnvironmentMode(Kestovar::VertexColorBlendMultiply);
        GL::enableVertexClientState();
        GL::enableColorClientState();
        GL::enableTextureClientState();
        benchmark::ClobberMemory();
    }
    glDeleteTextures(1, &texture);
}
BENCHMARK(CachedSettersUnchanged);

void SameCallsStraightToGL(benchmark::State& state)
{
    auto context = makeContext(state);
    if (!context)
    {
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    for (auto _ : state)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDeleteTextures(1, &texture);
}
BENCHMARK(SameCallsStraightToGL);

void DecodePVRTC(benchmark::State& state)
{
    const uint32_t side = 512;
    const bool twoBpp = state.range(0) == 2;
    std::vector<uint8_t> data(Kestovar::pvrtcTopLevelSize(side, side, twoBpp));
    for (size_t i = 0; i < data.size(); ++i)
    {
        data[i] = uint8_t(i * 2654435761u >> 13);
    }
    const uint32_t format = twoBpp ? Kestovar::kGLCompressedRGBA_PVRTC_2BPP : Kestovar::kGLCompressedRGBA_PVRTC_4BPP;
    std::vector<uint8_t> rgba;
    for (auto _ : state)
    {
        Kestovar::decodePVRTC(data.data(), data.size(), side, side, format, rgba);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(DecodePVRTC)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
