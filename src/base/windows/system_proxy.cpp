#include "base/system_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include "base/windows/system_error.h"

namespace lumvex {
namespace {

// A string WinHTTP hands over; the caller frees it.
class SystemString {
 public:
  explicit SystemString(wchar_t* text) : text_(text) {}
  ~SystemString() {
    if (text_ != nullptr) ::GlobalFree(text_);
  }
  SystemString(const SystemString&) = delete;
  SystemString& operator=(const SystemString&) = delete;
  const wchar_t* Get() const { return text_; }
  std::string Utf8() const { return text_ != nullptr ? windows::Narrow(text_) : std::string(); }

 private:
  wchar_t* text_;
};

bool proxyVariableSet() {
  // Names of the environment are compared without case on Windows.
  for (const wchar_t* name : {L"http_proxy", L"https_proxy", L"all_proxy"}) {
    if (::GetEnvironmentVariableW(name, nullptr, 0) > 1) return true;
  }
  return false;
}

struct Origin {
  std::string scheme;
  std::string host;
  int port = 0;
};

std::optional<Origin> originOf(const std::wstring& url) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return std::nullopt;
  return Origin{windows::Narrow({parts.lpszScheme, parts.dwSchemeLength}),
                windows::Narrow({parts.lpszHostName, parts.dwHostNameLength}), parts.nPort};
}

// The session auto-config scripts are found and run in, kept for the run:
// WinHTTP keeps the script it found there.
HINTERNET scriptSession() {
  static const HINTERNET session =
      ::WinHttpOpen(L"lumvex", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  return session;
}

// What an auto-config script says for `url`.
struct ScriptAnswer {
  bool found = false;  // false: no script could be found or run, so the manual settings hold
  std::optional<std::string> proxy;
};

ScriptAnswer askScript(const std::wstring& url, const Origin& origin, bool detect, const wchar_t* scriptURL) {
  HINTERNET session = scriptSession();
  if (session == nullptr) return {};
  WINHTTP_AUTOPROXY_OPTIONS options{};
  if (detect) {
    options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  if (scriptURL != nullptr) {
    options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    options.lpszAutoConfigUrl = scriptURL;
  }
  // As the system's own clients do: the script's server may ask who we are.
  options.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  if (!::WinHttpGetProxyForUrl(session, url.c_str(), &options, &info)) return {};
  const SystemString proxies(info.lpszProxy);
  const SystemString bypass(info.lpszProxyBypass);
  if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || proxies.Get() == nullptr) return {.found = true};
  if (bypass.Get() != nullptr && BypassesProxy(bypass.Utf8(), origin.host, origin.port)) return {.found = true};
  return {.found = true, .proxy = ProxyFromList(proxies.Utf8(), origin.scheme)};
}

}  // namespace

std::optional<std::string> SystemProxyFor(const std::string& url) {
  if (proxyVariableSet()) return std::nullopt;
  const std::wstring wideURL = windows::Widen(url);
  const std::optional<Origin> origin = originOf(wideURL);
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG settings{};
  if (!origin || !::WinHttpGetIEProxyConfigForCurrentUser(&settings)) return std::nullopt;
  const SystemString scriptURL(settings.lpszAutoConfigUrl);
  const SystemString proxies(settings.lpszProxy);
  const SystemString bypass(settings.lpszProxyBypass);
  if (settings.fAutoDetect || scriptURL.Get() != nullptr) {
    ScriptAnswer answer = askScript(wideURL, *origin, settings.fAutoDetect, scriptURL.Get());
    if (answer.found) return std::move(answer.proxy);
  }
  if (proxies.Get() == nullptr || BypassesProxy(bypass.Utf8(), origin->host, origin->port)) return std::nullopt;
  return ProxyFromList(proxies.Utf8(), origin->scheme);
}

}  // namespace lumvex
