#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "health/StatusPage.h"

namespace quelvar::health {

// The URL the page registers with the system's HTTP Server API for
// `enderecostatus` and `portastatus`: "0.0.0.0" (every address) becomes the
// strong wildcard http://+:port/, any other address itself (an IPv6 one in
// brackets). Requests naming another host than the registered one are
// refused by the system (400), so a loopback address answers only this
// machine's clients.
std::u16string PageUrl(std::string_view address, int port);

// A request queue of the HTTP Server API (httpapi.dll, the system's http.sys)
// with one URL registered. The system accepts the connections, reads each
// request whole under its own time limits and hands it over ready; the page
// answers from one thread, so no client, slow or idle, holds a thread or a
// socket of this process, and one that does not read its answer is cut off
// after a few seconds.
//
// Thread contract: Next and Answer are called from one thread (the page's);
// Shutdown may be called from any other, to end a Next that waits.
class HttpSysQueue : public PageRequests {
 public:
  // Registers `url`. Throws std::runtime_error with the system's message
  // when the API cannot start or the URL cannot be registered: already taken
  // (another instance), its port used by another program, or not permitted
  // to this account (a URL reserved with `netsh http add urlacl`, or one
  // only an administrator may register).
  explicit HttpSysQueue(const std::u16string& url);
  ~HttpSysQueue() override;
  HttpSysQueue(const HttpSysQueue&) = delete;
  HttpSysQueue& operator=(const HttpSysQueue&) = delete;

  std::optional<PageRequest> Next() override;
  bool Answer(const PageRequest& request, const PageResponse& response) override;
  // Makes the Next that waits, and every later one, return nothing.
  void Shutdown();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace quelvar::health
