#pragma once
// What a scenario does to the device, through only what any program on the platform has:
// Activator's deliveries to the library's listener, touches on the screen and SpringBoard's own
// operations. Each throws CommandError when the device cannot do it.

#include "Scenario.h"

#include <filesystem>

namespace sim {

// `activate`, `deactivate`, `abort` or `other-listener`: whether the listener handled the event.
bool deliverEvent(CommandKind kind);

// `tap`, `hold`, `press`, `release` and `drag`, at their targets as they are on screen now.
void touch(const Command& command);

// `lock` (the lock button) and `unlock` (a successful unlock).
void useLock(CommandKind kind);

// `home` (a press of the home button) and `home double` (a double press), handled by SpringBoard
// as its button's presses are. They take no time on the clock.
void pressHome(bool twice);

// `media`: a new now-playing item, given to SpringBoard the way its media stack does, through
// `setNowPlayingInfo:`, so a library's replacement of it runs. Artwork files are read from
// `scenarioDir`.
void changeMedia(const Command& command, const std::filesystem::path& scenarioDir);

}  // namespace sim
