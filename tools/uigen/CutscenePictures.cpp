// The cut-scenes' pictures: the six pictures of the intro comic (the first
// twice as tall as the others, for its pan from sky to sea) and the flat
// scenery of the intro puppet show (sky, far hills, near hills, sun, cloud,
// reeds), all from plain shapes.

#include "UiImages.h"

namespace UiGen
{

using namespace KestovarTools;

namespace
{

// Size of one comic picture in pixels; the first picture uses twice the height.
constexpr int kW = 256;
constexpr int kH = 384;

// A duck seen from the side at (x, y), `s` its size, facing right.
std::vector<Layer> duck(float x, float y, float s, Rgba body)
{
    // Every offset is a multiple of `s`, so the duck keeps its proportions at any size: with s 34
    // the head sits about 24 right of and 21 above the body's centre, with a radius of about 14.
    // The beak starts at 1.05 s, inside the head's edge at 1.14 s, so no gap shows. The wing comes
    // last as a faint white veil and so suits any body colour.
    return {{ellipse(x, y, 1.0f * s, 0.62f * s), body},
            {disc(x + 0.72f * s, y - 0.62f * s, 0.42f * s), body},
            {triangle(x + 1.05f * s, y - 0.7f * s, x + 1.45f * s, y - 0.58f * s, x + 1.05f * s, y - 0.48f * s),
             rgb(250, 150, 40)},
            {disc(x + 0.85f * s, y - 0.72f * s, 0.08f * s), rgb(30, 30, 40)},
            {ellipse(x - 0.15f * s, y - 0.05f * s, 0.5f * s, 0.28f * s), rgb(255, 255, 255, 70)}};
}

// Wavy water from `top` down.
std::vector<Layer> water(int w, int h, float top, Rgba deep, Rgba crest)
{
    std::vector<Layer> l{{roundedBox(0, top, static_cast<float>(w), static_cast<float>(h), 0), deep}};
    // Nine crests 32 apart, centred from x 16 to 272, cover the 256 pixels of a comic picture; a
    // much wider one would need more of them.
    for (int i = 0; i < 9; ++i)
        l.push_back({arc(16.0f + 32.0f * static_cast<float>(i), top + 4.0f, 12, 16, 3.3f, 6.1f), crest});
    return l;
}

std::vector<Layer> sky(int w, int h, Rgba top, Rgba bottom)
{
    std::vector<Layer> l;
    const int bands = 12;
    for (int i = 0; i < bands; ++i)
    {
        // Dividing by bands - 1 gives the first band the pure top colour and the last, 11 / 11,
        // the pure bottom colour.
        const float t = static_cast<float>(i) / (bands - 1);
        const auto mix = [t](float a, float b) { return a + (b - a) * t; };
        // Each band is one pixel taller than its share and the next is painted over that pixel,
        // which hides the seams. Alpha is set to 1 whatever the two colours carry.
        l.push_back({roundedBox(0, static_cast<float>(h) * static_cast<float>(i) / bands, static_cast<float>(w),
                                static_cast<float>(h) * static_cast<float>(i + 1) / bands + 1, 0),
                     Rgba{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 1.0f}});
    }
    return l;
}

std::vector<Layer> cloud(float x, float y, float s)
{
    const Rgba white = rgb(250, 250, 255, 235);
    // `s` is the radius of the middle puff and scales the rest. The whole reaches 1.8 s to the
    // left and 1.85 s to the right, so the 128 wide picture below, with s 20 at x 64, is filled
    // from 28 to 101.
    return {{disc(x, y, s), white},
            {disc(x - 1.1f * s, y + 0.3f * s, 0.7f * s), white},
            {disc(x + 1.1f * s, y + 0.3f * s, 0.75f * s), white},
            {ellipse(x, y + 0.5f * s, 1.8f * s, 0.5f * s), white}};
}

std::vector<Layer> join(std::vector<Layer> a, const std::vector<Layer>& b)
{
    // The layers of `b` go behind those of `a` in the list and are therefore painted over them.
    // `a` is the function's own copy, so the caller's list changes only when the result is
    // assigned back.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

std::vector<Image> cutscenePictureImages()
{
    // The positions inside each function are pixels of the width and height given beside its name,
    // so resizing a picture means redrawing it too.
    return {
        // The comic. 0: a sunny sky over the pond (top half), the pond with the
        // duck family below (bottom half).
        {"Cutscene-0.png", kW, 2 * kH,
         [] {
             // The sky runs 40 pixels into the lower half and the water starts 20 into it, at y
             // 404, so the water covers the sky's end at 424 and leaves no gap.
             auto l = sky(kW, kH + 40, rgb(90, 160, 240), rgb(190, 225, 250));
             // The glow goes in before the sun's disc, so only its outer part shows, as a halo.
             l = join(l, softGlow(180, 110, 46, rgb(255, 230, 120, 200), 4));
             l.push_back({disc(180, 110, 34), rgb(255, 220, 80)});
             l = join(l, cloud(70, 180, 26));
             l = join(l, cloud(170, 290, 20));
             l = join(l, water(kW, 2 * kH, static_cast<float>(kH) + 20, rgb(40, 110, 170), rgb(120, 190, 230)));
             l = join(l, duck(80, kH + 150, 34, rgb(250, 210, 60)));
             l = join(l, duck(150, kH + 190, 18, rgb(255, 235, 120)));
             l = join(l, duck(190, kH + 200, 16, rgb(255, 235, 120)));
             l.push_back({roundedBox(0, 2 * kH - 60, kW, 2 * kH, 0), rgb(70, 120, 60)});
             return l;
         }},
        // 1: a storm cloud rolls over the pond.
        {"Cutscene-1.png", kW, kH,
         [] {
             auto l = sky(kW, kH, rgb(70, 80, 110), rgb(140, 150, 170));
             l = join(l, cloud(128, 110, 50));
             // An opaque dark ellipse over the lower part of the white cloud gives it its heavy
             // underside.
             l.push_back({ellipse(128, 150, 110, 30), rgb(90, 90, 110)});
             // Six slanted streaks, each drifting 10 pixels left as it falls. They start at y 170,
             // within the dark underside, so the rain seems to come out of it.
             for (int i = 0; i < 6; ++i)
                 l.push_back({bar(60.0f + 28.0f * i, 170, 50.0f + 28.0f * i, 230, 2), rgb(170, 200, 240)});
             l = join(l, water(kW, kH, 260, rgb(40, 80, 120), rgb(110, 150, 190)));
             l = join(l, duck(120, 300, 30, rgb(250, 210, 60)));
             return l;
         }},
        // 2: the pond drains away down a crack.
        {"Cutscene-2.png", kW, kH,
         [] {
             auto l = sky(kW, kH, rgb(120, 130, 150), rgb(180, 180, 190));
             l.push_back({roundedBox(0, 200, kW, kH, 0), rgb(120, 90, 60)});
             l.push_back({ellipse(128, 260, 100, 26), rgb(60, 120, 170)});
             // The crack's wide end lies at y 270, inside the pool that reaches down to 286, and
             // is painted over it, so the water appears to run into it. It narrows to a point at
             // the picture's bottom edge.
             l.push_back({triangle(118, 270, 138, 270, 128, 384), rgb(40, 30, 25)});
             l = join(l, duck(70, 230, 24, rgb(250, 210, 60)));
             return l;
         }},
        // 3: the duck looks down into the dark cave below.
        {"Cutscene-3.png", kW, kH,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, kW, kH, 0), rgb(60, 45, 35)}};
             // The cave is a dark shape on rock that fills the whole picture; the two light drops
             // have to come after it or it would cover them.
             l.push_back({ellipse(128, 250, 110, 90), rgb(25, 20, 18)});
             l.push_back({disc(100, 240, 6), rgb(120, 200, 255)});
             l.push_back({disc(150, 280, 5), rgb(120, 200, 255)});
             l = join(l, duck(110, 90, 34, rgb(250, 210, 60)));
             return l;
         }},
        // 4: a rumble shakes the rocks.
        {"Cutscene-4.png", kW, kH,
         [] {
             std::vector<Layer> l{{roundedBox(0, 0, kW, kH, 0), rgb(90, 70, 55)}};
             // i % 3 spreads the seven rocks over three heights, 60, 100 and 140, in a repeating
             // stair from left to right.
             for (int i = 0; i < 7; ++i)
                 l.push_back({disc(20.0f + 36.0f * i, 60.0f + 40.0f * (i % 3), 16), rgb(130, 105, 80)});
             l.push_back({star(128, 220, 80, 36), rgb(250, 200, 60)});
             // A smaller, paler star on the same centre makes the burst brighter in the middle.
             l.push_back({star(128, 220, 46, 20), rgb(255, 245, 200)});
             return l;
         }},
        // 5: the duck with its digging tool, water beyond (two close-ups and the whole).
        {"Cutscene-5.png", kW, kH,
         [] {
             auto l = sky(kW, kH, rgb(100, 170, 240), rgb(200, 230, 250));
             l.push_back({roundedBox(0, 220, kW, kH, 0), rgb(140, 100, 70)});
             // The water is painted over the lower part of the ground, which leaves a bank between
             // y 220 and 300.
             l = join(l, water(kW, kH, 300, rgb(40, 110, 170), rgb(120, 190, 230)));
             l = join(l, duck(60, 180, 36, rgb(250, 210, 60)));
             l.push_back({bar(190, 120, 160, 210, 6), rgb(120, 80, 40)});
             // The tool's head follows its handle so that it covers the handle's upper end.
             l.push_back({ellipse(192, 118, 16, 10), rgb(170, 170, 180)});
             return l;
         }},
        // The intro puppet show's scenery.
        {"cutscene_sky.png", 128, 256, [] { return sky(128, 256, rgb(80, 150, 235), rgb(200, 230, 250)); }},
        {"cutscene_hills_far.png", 256, 96,
         [] {
             // The ellipses are centred on or below the bottom edge at 96, so only their upper
             // parts show and the hills end flat there.
             return std::vector<Layer>{{ellipse(60, 96, 90, 70), rgb(110, 160, 120)},
                                       {ellipse(190, 100, 110, 60), rgb(100, 150, 115)}};
         }},
        {"cutscene_hills_near.png", 256, 96,
         [] {
             // The same trick with the large hill centred 14 pixels below the edge, which leaves
             // its top at y 40.
             return std::vector<Layer>{{ellipse(128, 110, 170, 70), rgb(80, 150, 70)},
                                       {ellipse(40, 100, 60, 40), rgb(90, 165, 80)}};
         }},
        {"cutscene_sun.png", 64, 64,
         [] {
             // The glow's 30 pixels from the centre at 32 keep it inside the 64 pixel picture, so
             // its edge is not cut off.
             auto l = softGlow(32, 32, 30, rgb(255, 230, 120, 200), 4);
             l.push_back({disc(32, 32, 20), rgb(255, 220, 80)});
             return l;
         }},
        {"cutscene_cloud.png", 128, 64, [] { return cloud(64, 30, 20); }},
        {"cutscene_reeds.png", 128, 64,
         [] {
             std::vector<Layer> l;
             for (int i = 0; i < 9; ++i)
             {
                 const float x = 8.0f + 14.0f * static_cast<float>(i);
                 // Each stalk stands on the bottom edge; even ones lean 4 right and odd ones 3
                 // left, and the tips cycle through y 10, 16 and 22, so the row looks uneven yet
                 // comes out the same on every run.
                 l.push_back(
                     {bar(x, 64, x + (i % 2 == 0 ? 4.0f : -3.0f), 10.0f + 6.0f * (i % 3), 3), rgb(60, 120, 50)});
                 // Reeds 1, 4 and 7 get a brown head. Their tips are at y 16 and the head, centred
                 // at 20, spans 12 to 28, so it covers the tip.
                 if (i % 3 == 1)
                     l.push_back({ellipse(x - 1, 14.0f + 6.0f * (i % 3), 3, 8), rgb(110, 70, 40)});
             }
             return l;
         }},
    };
}

} // namespace UiGen
