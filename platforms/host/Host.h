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
//   host/PreferredLanguages.h the user's preferred languages, from the locale
// Files
//   host/AtomicFile.h         saves that a crash cannot tear (temporary + rename)
//   host/PngFile.h            PNG screenshots
//   host/HostLog.h            where the host layer's own lines go
// Platform services (bundled in host/Services.h)
//   host/AnalyticsLog.h, host/GameCentre.h, host/LinkOpener.h, host/AdNetwork.h,
//   host/OutsideClients.h, host/IdleTimer.h, host/PushNotifications.h,
//   host/Reachability.h, host/ServiceSettings.h, host/MainThreadQueue.h
// Online services
//   host/CloudKeyValueStore.h the cloud key-value store, shared through a folder

#include "host/AtomicFile.h"
#include "host/CloudKeyValueStore.h"
#include "host/CommandLine.h"
#include "host/DeviceTable.h"
#include "host/Environment.h"
#include "host/GLContext.h"
#include "host/GLExtensions.h"
#include "host/HeadlessGLContext.h"
#include "host/HostLog.h"
#include "host/PngFile.h"
#include "host/PreferredLanguages.h"
#include "host/Services.h"
#include "host/UserFolders.h"
#include "host/WindowGLContext.h"
