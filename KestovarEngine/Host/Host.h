#pragma once

// The host layer: what the game shells and the engine expect of the phone's
// operating system, provided on Linux. Every service has one header here and
// an implementation that runs without a display, so CI runs them all.
//
// Graphics
//   GLContext.h          an OpenGL ES 1.1 context and its surface
//   WindowGLContext.h    ... in an SDL2 window (or SDL's offscreen driver)
//   HeadlessGLContext.h  ... headless, EGL on Mesa's surfaceless platform
//   GLExtensions.h       OES framebuffer object, mapbuffer, vertex array object
// Device
//   DeviceTable.h        device models: screen, scale, speed and memory tiers
// Start-up
//   CommandLine.h        the shells' shared options and --help
//   Environment.h        environment lookups that tests can replace
//   UserFolders.h        Library, Documents and content folders
//   PreferredLanguages.h the user's preferred languages, from the locale
// Files
//   AtomicFile.h         saves that a crash cannot tear (temporary + rename)
//   PngFile.h            PNG screenshots
//   HostLog.h            where the host layer's own lines go
// Platform services (bundled in host/Services.h)
//   AnalyticsLog.h, host/GameCentre.h, host/LinkOpener.h, host/AdNetwork.h,
//   OutsideClients.h, host/IdleTimer.h, host/PushNotifications.h,
//   Reachability.h, host/ServiceSettings.h, host/MainThreadQueue.h, host/MicroBlog.h
// Online services
//   CloudKeyValueStore.h the cloud key-value store, shared through a folder

#include "AtomicFile.h"
#include "CloudKeyValueStore.h"
#include "CommandLine.h"
#include "DeviceTable.h"
#include "Environment.h"
#include "GLContext.h"
#include "GLExtensions.h"
#include "HeadlessGLContext.h"
#include "HostLog.h"
#include "PngFile.h"
#include "PreferredLanguages.h"
#include "Services.h"
#include "UserFolders.h"
#include "WindowGLContext.h"
