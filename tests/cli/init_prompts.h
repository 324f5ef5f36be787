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

// A Fabric client project "My Pack" made by init: the answers, what init
// shows while it takes them, and the lumvex.toml it writes.
inline const std::string kMyPackAnswers = "My Pack\n1.21.1\n3\n0.16.9\nc\ny\n";
inline const std::string kMyPackShown = kInitAskName + kInitAskMinecraft + kInitPlatformMenu + kInitAskPlatform +
                                        kInitAskPlatformVersion + kInitAskSide +
                                        "\nReview and confirm manifest:\n"
                                        "Project name: My Pack\n"
                                        "Minecraft version: 1.21.1\n"
                                        "Platform(loader): fabric\n"
                                        "Platform version: 0.16.9\n"
                                        "Side: client\n" +
                                        kInitAskContinue;
inline const std::string kMyPackManifest =
    "version = 1\n"
    "\n"
    "[project]\n"
    "name = 'My Pack'\n"
    "minecraft = '1.21.1'\n"
    "platform = 'fabric'\n"
    "platform_version = '0.16.9'\n"
    "side = 'client'\n";

}  // namespace lumvex::testing
