#pragma once
// The two constant blocks of the passes, laid out as the shaders' std140 blocks (vec4s only).
#include <cstdint>

namespace pfx {

// Taps of the depth-of-field gather at most: rings 1 .. 4 of 8, 16, 24 and 32.
constexpr int kMaxDofTaps = 80;

// Block 0: what one apply draws with, the same for every pass.
struct FrameConstants {
    float tone[4];          // exposure x mapping factor, 1 / gamma (0: none), curve (0 clamp, 1 Reinhard, 2 exp), lower limit
    float sourceArea[4];    // uv scale xy, offset zw of the kit's sources
    float colourR[4];       // colour matrix rows
    float colourG[4];
    float colourB[4];
    float vignette[4];      // strength, fov dependence, tan(half the diagonal field of view), aspect
    float lens[4];          // on, roundness, smoothness, dither (1: the output has 8 bits a channel)
    float chroma[4];        // on, samples
    float chromaSpread[4];  // lateral xy, uniform zw
    float bloom[4];         // glare on
    float bright[4];        // threshold, by luminance, gamma, scale
    float rays[4];          // on, length, angle attenuation, depth mask threshold
    float raysColour[4];    // rgb x strength
    float raysSun[4];       // sun uv, noise mask, noise frequency
    float ring[4];          // strength, radius, attenuation, spectrum order
    float ringColour[4];
    float depthInfo[4];     // has depth, scale, bias
    float camera[4];        // near, far
    float dof[4];           // focus distance, blur pixels per unit of |z - focus| / z, largest radius, taps
    float bokeh[4];         // blades (0: round), rotation, blade curvature, background mask threshold
    float dofEdge[4];       // front, back scale of the blur, edge quality
    float feedback[4];      // previous-frame weight, aspect ratio, current-frame weight
    float airy[4];          // on, first dark ring radius in pixels, dispersion
    // Per gather tap, in units of the blur radius: offset on the aperture's outline (xy), its
    // distance (z), and how far a tap's own blur reaches back towards the centre (w).
    float dofTaps[kMaxDofTaps][4];
};

// Pairs of taps of the glare's blur on each side at most.
constexpr int kMaxBlurPairs = 8;

// Block 1: what differs between passes.
struct PassConstants {
    float target[4] = {};   // 1 / width, 1 / height, width, height of the texture drawn into
    float step[4] = {};     // blur step in uv (xy); z 1 when texture 0 is the kit's own source
    float params[4] = {};   // the pass's own values
    float extra[4] = {};
    // The blur's pairs of taps: distance in steps (x) and weight (y) of each side's read.
    float blurTaps[kMaxBlurPairs][4] = {};
};

}  // namespace pfx
