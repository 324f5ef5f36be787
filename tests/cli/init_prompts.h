#pragma once

#include <string>

namespace lumvex::testing {

// What init writes as it asks, in the order it asks.
inline const std::string kInitAskName = "Enter project name: ";
inline const std::string kInitAskMinecraft = "Enter Minecraft version: ";
inline const std::string kInitPlatformMenu =
    "Select platform:\n"
    "  [1] Vanilla\n"
    "  [2] Forge\n"
    "  [3] Fabric\n"
    "  [4] NeoForge\n"
    "  [5] Bukkit\n"
    "  [6] Folia\n"
    "  [7] Paper\n"
    "  [8] Spigot\n"
    "  [9] Sponge\n"
    "  [10] Quilt\n";
inline const std::string kInitAskPlatform = "Select platform[1-10]: ";
inline const std::string kInitAskPlatformVersion = "Enter platform version: ";
inline const std::string kInitAskSide = "Select project side([c]lient, [s]erver, [b]oth): ";
inline const std::string kInitAskContinue = "Continue? [y]es/[N]o:";

}  // namespace lumvex::testing
