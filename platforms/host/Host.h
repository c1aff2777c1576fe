#pragma once

// The host layer: what the game shells and the engine expect of the phone's
// operating system, provided on Linux. Every service has one header here and
// an implementation that runs without a display, so CI runs them all.
//
// Graphics
//   host/GLContext.h          an OpenGL ES 1.1 context and its surface
//   host/WindowGLContext.h    ... in an SDL2 window (or SDL's offscreen driver)
//   host/HeadlessGLContext.h  ... headless, EGL on Mesa's surfaceless platform
//   host/GLExtensions.h       OES framebuffer object, mapbuffer, vertex array object
// Device
//   host/DeviceTable.h        device models: screen, scale, speed and memory tiers
// Start-up
//   host/CommandLine.h        the shells' shared options and --help
//   host/Environment.h        environment lookups that tests can replace
//   host/UserFolders.h        Library, Documents and content folders
// Online services
//   host/CloudKeyValueStore.h the cloud key-value store, shared through a folder

#include "host/CloudKeyValueStore.h"
#include "host/CommandLine.h"
#include "host/DeviceTable.h"
#include "host/Environment.h"
#include "host/GLContext.h"
#include "host/GLExtensions.h"
#include "host/HeadlessGLContext.h"
#include "host/UserFolders.h"
#include "host/WindowGLContext.h"
