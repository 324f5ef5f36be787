#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/binary_runner.h"
#include "support/forwarding_proxy.h"

namespace lumvex::testing {
namespace {

// What Windows keeps of a connection's proxy settings: the value
// DefaultConnectionSettings under Internet Settings\Connections, which
// Settings > Network > Proxy and Internet Options write and WinHTTP reads.
struct ConnectionSettings {
  static constexpr std::uint32_t kDirect = 0x1;
  static constexpr std::uint32_t kManualProxy = 0x2;
  static constexpr std::uint32_t kScript = 0x4;
  std::uint32_t flags = kDirect;
  std::string proxy;
  std::string bypass;
  std::string script;

  // As `reg add` takes a binary value: hexadecimal digits, little-endian
  // numbers, each text after its length.
  std::string Hex() const {
    std::string hex;
    const auto number = [&](std::uint32_t value) {
      for (int byte = 0; byte < 4; ++byte) hex += fmt::format("{:02x}", (value >> (8 * byte)) & 0xff);
    };
    const auto text = [&](const std::string& value) {
      number(static_cast<std::uint32_t>(value.size()));
      for (unsigned char c : value) hex += fmt::format("{:02x}", c);
    };
    number(0x46);  // the layout's version
    number(0);     // how often the settings changed
    number(flags);
    text(proxy);
    text(bypass);
    text(script);
    hex += std::string(64, '0');  // fields of later Windows versions, unused here
    return hex;
  }
};

// lumvex.exe under Wine in a Windows of the test's own, whose user's Internet
// settings the test sets, with no proxy variable in the environment: what
// reaches the service has gone where those settings say.
class WindowsProxySettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::filesystem::exists(std::filesystem::path(LUMVEX_WINDOWS_PROXY_PREFIX) / "system.reg")) return;
    const ProcessResult made = RunProgram(wine({"wineboot", "--init"}), std::filesystem::current_path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }

  void UseSettings(const ConnectionSettings& settings) {
    const ProcessResult set = RunProgram(
        wine({"wine", "reg", "add", R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections)",
              "/v", "DefaultConnectionSettings", "/t", "REG_BINARY", "/d", settings.Hex(), "/f"}),
        std::filesystem::current_path());
    ASSERT_EQ(set.exitCode, 0) << set.out << set.err;
  }

  CommandResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> command = wine({"wine", LUMVEX_WINDOWS_EXE});
    command.insert(command.end(), args.begin(), args.end());
    const ProcessResult result = RunProgram(command, std::filesystem::current_path());
    return {result.out, result.err, result.exitCode};
  }

  // An add of a mod with two dependencies: look-ups, then three downloads.
  void AddSkyHUD() {
    const std::vector<CatalogueMod> mods{kSkyHUD, kFabricAPI, kClothConfigLatest};
    AddCatalogue(modrinth_, mods);
    ProjectDir dir;
    WriteFile("lumvex.toml", kManifest);
    ExpectSuccess(Run({"add", "skyhud", "--yes"}));
    for (const CatalogueMod& mod : mods) {
      EXPECT_EQ(ReadFile(dir.Path() / "mods" / FileName(mod)), FileBytes(mod)) << FileName(mod);
    }
  }

  // What the service was asked, as a proxy is asked for it.
  std::vector<std::string> ServiceRequests() const {
    std::vector<std::string> targets;
    for (const RecordedRequest& request : modrinth_.Requests()) {
      targets.push_back(fmt::format("http://127.0.0.1:{}{}", modrinth_.Port(), request.target));
    }
    std::ranges::sort(targets);
    return targets;
  }

  static std::vector<std::string> Sorted(std::vector<std::string> targets) {
    std::ranges::sort(targets);
    return targets;
  }

  FakeModrinth modrinth_{LUMVEX_WINDOWS_API_PORT};

 private:
  static std::vector<std::string> wine(std::vector<std::string> command) {
    std::vector<std::string> line{"env",         "-u",
                                  "http_proxy",  "-u",
                                  "https_proxy", "-u",
                                  "all_proxy",   "-u",
                                  "HTTP_PROXY",  "-u",
                                  "HTTPS_PROXY", "-u",
                                  "ALL_PROXY",   std::string("WINEPREFIX=") + LUMVEX_WINDOWS_PROXY_PREFIX};
    line.insert(line.end(), command.begin(), command.end());
    return line;
  }
};

// The service on loopback is reached through the proxy only because the
// bypass list says "<-loopback>"; the list names a proxy per scheme.
TEST_F(WindowsProxySettings, AManualProxyCarriesEveryRequest) {
  ForwardingProxy proxy;
  UseSettings({.flags = ConnectionSettings::kDirect | ConnectionSettings::kManualProxy,
               .proxy = fmt::format("https=127.0.0.1:1;http=127.0.0.1:{}", proxy.Port()),
               .bypass = "*.corp.example;<-loopback>"});
  AddSkyHUD();
  EXPECT_THAT(ServiceRequests(), ::testing::Contains(::testing::EndsWith("/files/" + FileName(kSkyHUD))));
  EXPECT_EQ(Sorted(proxy.Forwarded()), ServiceRequests());
}

TEST_F(WindowsProxySettings, AHostInTheBypassListIsReachedDirect) {
  ForwardingProxy proxy;
  UseSettings({.flags = ConnectionSettings::kDirect | ConnectionSettings::kManualProxy,
               .proxy = fmt::format("127.0.0.1:{}", proxy.Port()),
               .bypass = "<-loopback>;127.0.0.*"});
  AddSkyHUD();
  EXPECT_THAT(ServiceRequests(), ::testing::Not(::testing::IsEmpty()));
  EXPECT_THAT(proxy.Forwarded(), ::testing::IsEmpty());
}

// The proxy serves the auto-config script itself, which names it.
TEST_F(WindowsProxySettings, AnAutoConfigScriptNamesTheProxy) {
  ForwardingProxy proxy(/*servesAutoConfig=*/true);
  UseSettings({.flags = ConnectionSettings::kDirect | ConnectionSettings::kScript, .script = proxy.AutoConfigURL()});
  AddSkyHUD();
  EXPECT_GE(proxy.OwnPageRequests(), 1);
  EXPECT_EQ(Sorted(proxy.Forwarded()), ServiceRequests());
}

}  // namespace
}  // namespace lumvex::testing
