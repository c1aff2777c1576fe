#pragma once

#include "Utilities/Vector2.h"

// The tuning values both games play with alike: the fluid step's sizes and
// rates, the grid searches, the world's draw layers, the objects' touch and
// timing values and the presentation's fades. Each game's constants namespace
// takes these in with a using-directive and adds its own kinds and values
// beside them, so a value that differs between the games lives only there.
namespace GameKit::SharedConstants
{

// Vectors.
inline constexpr Kestovar::Vector2 GRAVITY{-10.0f, -10.0f};
inline constexpr Kestovar::Vector2 TOBBEL_SPOUT_OFFSET{-4.0f, 8.0f};

// Physics.
constexpr float PhysicsUpdateRate = 1.0f / 60.0f;
constexpr float PhysicsUpdateScaleFactor = 1.5f;
constexpr int NUM_PARTICLES = 400; // per fluid type
constexpr float GRAVITY_MAG = 10.0f;
constexpr float H_DISTANCE = 2.5f;
constexpr float H_DISTANCE_SQR = 6.25f;
constexpr float CONSTRAINT_DISTANCE_FACTOR = 0.5f;
constexpr float PARTICLE_COLLISION_RADIUS = 0.1f;
constexpr int DEFAULT_COLLISION_RECORD_AMOUNT = 250;

// Terrain and grid.
constexpr int ALGAE_GROW_COUNT = 1;
constexpr float TOUCH_RADIUS = 3.0f;
constexpr int GRID_NEAREST_SEARCH_MAX_RADIUS = 8;
constexpr int GRID_NEAREST_EDGE_SEARCH_MAX_RADIUS = 2;
constexpr int VIS_BLOCK_SHIFT_SIZE = 5; // visibility blocks of 32 x 32 cells
constexpr int CELLS_PER_FROZEN_PARTICLE = 3;
constexpr int RUBBER_RARER_CUT_RADIUS = 4;
constexpr int DRAIN_CUT_RADIUS = 4;
constexpr int SWITCH_CUT_RADIUS = 3;

// Layers.
constexpr int WORLD_LAYER_BG = 0;
constexpr int WORLD_LAYER_PARTICLES = 1;
constexpr int WORLD_LAYER_TOP_PARTICLES = 3;

// Objects.
constexpr int NUMBER_WATER_PARTICLES_FOR_SEED_HATCH = 5;
constexpr int NUMBER_WATER_PARTICLES_FOR_BOMB_HATCH = 0;
constexpr float BOMB_ABSORB_PERIOD = 0.1f;
constexpr float INTERACTIVE_OBJECT_TOUCH_SLOP_RADIUS = 4.5f;
constexpr float INTERACTIVE_OBJECT_MAX_DRAG_VEL = 80.0f;
constexpr float SWITCH_MOMENTARY_DEFAULT_TIMEOUT = 0.5f;
constexpr int VACUUM_UPDATES_PER_OCCLUSION_UPDATE = 4;
constexpr float FAN_ACTIVATE_LENGTH = 2.0f;
constexpr int FAN_OPACITY_BASE = 85;
constexpr float COLLECTIBLE_TAP_DURATION = 0.3f;

// Camera and presentation.
constexpr float CAMERA_SCROLL_EXTRA_BUFFER = -0.0f;
constexpr float TOBBEL_FOCUS_ZOOM_FACTOR = 0.6f;
constexpr float TOBBEL_FOCUS_ZOOM_DURATION = 0.5f;
constexpr float DEFAULT_TRANSITION_FADE_LENGTH = 0.5f;
constexpr float DEFAULT_TRANSITION_FADE_PAUSE_LENGTH = 0.1f;
constexpr float DESIRED_TEXT_LINE_HEIGHT = 21.0f;

// Achievements.
constexpr int RETRY_ACHIEVEMENT_PRESSED_COUNT = 7;

} // namespace GameKit::SharedConstants
