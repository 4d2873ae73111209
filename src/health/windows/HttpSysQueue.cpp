// <http.h> brings winsock2.h, which must come before <windows.h>.
#include <http.h>
#include <winsock2.h>

#include "health/windows/HttpSysQueue.h"

#include <chrono>
#include <thread>
#include <vector>

#include "common/SystemError.h"
#include "common/Utf.h"
#include "common/WinApi.h"

namespace quelvar::health {
namespace {

constexpr HTTPAPI_VERSION kVersion = HTTPAPI_VERSION_2;
// A request whose head does not fit is answered 431 without being read.
constexpr ULONG kRequestBuffer = 16 * 1024;
// How long an answer may take to reach its client.
constexpr std::chrono::milliseconds kWriteTime{5000};

// The known headers the page sends; any other goes as an unknown one.
struct KnownHeader {
  const char* name;
  HTTP_HEADER_ID id;
};
// Answer matches these by exact, case-sensitive name; a header listed here fills the response's
// known-header slot for its id instead of going into the unknown list.
constexpr KnownHeader kKnownHeaders[] = {
    {"Cache-Control", HttpHeaderCacheControl},
    {"Allow", HttpHeaderAllow},
};

}  // namespace

std::u16string PageUrl(std::string_view address, int port) {
  std::string host(address);
  if (host.empty() || host == "127.0.0.1") {
    host = "127.0.0.1";
  } else if (host == "0.0.0.0" || host == "::" || host == "*" || host == "+") {
    host = "+";
  } else if (host.find(':') != std::string::npos && host.front() != '[') {
    host = "[" + host + "]";
  }
  return U16("http://" + host + ":" + std::to_string(port) + "/");
}

// Every handle starts at its null value, so when the constructor throws partway the destructor
// releases only what was created.
struct HttpSysQueue::Handles {
  bool initialized = false;
  HTTP_SERVER_SESSION_ID session = HTTP_NULL_ID;
  HTTP_URL_GROUP_ID group = HTTP_NULL_ID;
  HANDLE queue = nullptr;
  HANDLE received = nullptr;  // the overlapped receive's event
  HANDLE sent = nullptr;      // the overlapped send's
  HANDLE stop = nullptr;      // set by Shutdown
  // Held as 64-bit words so that the HTTP_REQUEST at its start is 8-byte aligned: 16 KiB makes
  // 2048 elements.
  std::vector<ULONGLONG> buffer = std::vector<ULONGLONG>(kRequestBuffer / sizeof(ULONGLONG));

  // Closes in reverse order of creation: the queue, the URL group, the session, then the API
  // itself, and the three events last.
  ~Handles() {
    // Closing the queue ends its URL's registration with it.
    if (queue) HttpCloseRequestQueue(queue);
    if (group != HTTP_NULL_ID) HttpCloseUrlGroup(group);
    if (session != HTTP_NULL_ID) HttpCloseServerSession(session);
    if (initialized) HttpTerminate(HTTP_INITIALIZE_SERVER, nullptr);
    if (received) CloseHandle(received);
    if (sent) CloseHandle(sent);
    if (stop) CloseHandle(stop);
  }

  HTTP_REQUEST* Request() { return reinterpret_cast<HTTP_REQUEST*>(buffer.data()); }
};

HttpSysQueue::HttpSysQueue(const std::u16string& url) : handles_(std::make_unique<Handles>()) {
  Handles& h = *handles_;
  // The system starts its HTTP service on the first use. While the service
  // manager is busy (at boot) it answers "database locked", and a start that
  // takes long (a driver loading on a busy machine) "request timeout": both
  // pass, so they are retried for a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Retried every 200 ms until 30 s have passed, so about 150 tries at most; any other status ends
  // the loop at once.
  ULONG status = HttpInitialize(kVersion, HTTP_INITIALIZE_SERVER, nullptr);
  while ((status == ERROR_SERVICE_DATABASE_LOCKED || status == ERROR_SERVICE_REQUEST_TIMEOUT) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    status = HttpInitialize(kVersion, HTTP_INITIALIZE_SERVER, nullptr);
  }
  if (status != NO_ERROR) throw SystemError("Serviço HTTP do sistema indisponível", status);
  // Set right after success so that the destructor calls HttpTerminate even when a later step
  // throws.
  h.initialized = true;
  status = HttpCreateServerSession(kVersion, &h.session, 0);
  if (status != NO_ERROR) throw SystemError("Sessão HTTP não criada", status);
  status = HttpCreateUrlGroup(h.session, &h.group, 0);
  if (status != NO_ERROR) throw SystemError("Grupo de URLs não criado", status);
  status = HttpCreateRequestQueue(kVersion, nullptr, nullptr, 0, &h.queue);
  if (status != NO_ERROR) {
    // Cleared so that the destructor never closes a value the failed call may have left.
    h.queue = nullptr;
    throw SystemError("Fila de pedidos HTTP não criada", status);
  }
  HTTP_BINDING_INFO binding{};
  // Attaching the queue to the group routes every request for the group's URLs to this queue.
  binding.Flags.Present = 1;
  binding.RequestQueueHandle = h.queue;
  status = HttpSetUrlGroupProperty(h.group, HttpServerBindingProperty, &binding, sizeof binding);
  if (status != NO_ERROR) throw SystemError("Fila de pedidos HTTP não associada", status);
  const std::wstring wide(url.begin(), url.end());
  status = HttpAddUrlToUrlGroup(h.group, wide.c_str(), 0, 0);
  if (status != NO_ERROR) {
    throw SystemError(("Endereço " + Utf16ToUtf8(url) + " não registrado").c_str(), status);
  }
  // All three events are manual-reset and start unsignalled. Each overlapped call resets its own
  // event first, and stop, once set, stays set.
  h.received = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  h.sent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  h.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!h.received || !h.sent || !h.stop) throw SystemError("Evento não criado", GetLastError());
}

HttpSysQueue::~HttpSysQueue() = default;

void HttpSysQueue::Shutdown() {
  // The event is manual-reset and never reset, so this ends the current wait and makes every later
  // Next return at its first check.
  SetEvent(handles_->stop);
}

std::optional<PageRequest> HttpSysQueue::Next() {
  Handles& h = *handles_;
  HTTP_REQUEST* request = h.Request();
  for (;;) {
    if (WaitForSingleObject(h.stop, 0) == WAIT_OBJECT_0) return std::nullopt;
    OVERLAPPED overlapped{};
    // Cleared before each receive so that a signal left over from an earlier receive cannot end
    // this wait early.
    ResetEvent(h.received);
    overlapped.hEvent = h.received;
    ULONG status = HttpReceiveHttpRequest(h.queue, HTTP_NULL_ID, 0, request, kRequestBuffer,
                                          nullptr, &overlapped);
    DWORD bytes = 0;
    if (status == ERROR_IO_PENDING) {
      const HANDLE waits[] = {h.received, h.stop};
      // Any result other than the receive's own event, including stop, cancels the receive and
      // waits for it to finish. The OVERLAPPED and the buffer it writes into must outlive the
      // operation.
      if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(h.queue, &overlapped);
        GetOverlappedResult(h.queue, &overlapped, &bytes, TRUE);
        return std::nullopt;
      }
      status = GetOverlappedResult(h.queue, &overlapped, &bytes, TRUE) ? NO_ERROR : GetLastError();
    }
    // The head did not fit the 16 KiB buffer, but its RequestId is still filled in, so the request
    // is answered 431 and the loop waits for the next one. Of the PageRequest built here, Answer
    // reads only the id.
    if (status == ERROR_MORE_DATA) {
      PageResponse too_large;
      too_large.status = 431;
      too_large.reason = "Request Header Fields Too Large";
      too_large.content_type = "text/plain; charset=utf-8";
      Answer({request->RequestId, "GET", ""}, too_large);
      continue;
    }
    if (status == ERROR_CONNECTION_INVALID) continue;  // the client left first
    if (status != NO_ERROR) return std::nullopt;       // the queue was closed or is broken
    PageRequest next;
    next.id = request->RequestId;
    // Any verb other than GET and HEAD is passed on as OTHER.
    next.method = request->Verb == HttpVerbGET    ? "GET"
                  : request->Verb == HttpVerbHEAD ? "HEAD"
                                                  : "OTHER";
    const HTTP_COOKED_URL& cooked = request->CookedUrl;
    if (cooked.pAbsPath) {
      // AbsPathLength counts bytes, so halving it gives UTF-16 code units; a request with no path
      // leaves target empty.
      next.target = Utf16ToUtf8(std::u16string_view(
          reinterpret_cast<const char16_t*>(cooked.pAbsPath), cooked.AbsPathLength / 2));
    }
    return next;
  }
}

bool HttpSysQueue::Answer(const PageRequest& request, const PageResponse& response) {
  HTTP_RESPONSE http{};
  http.StatusCode = static_cast<USHORT>(response.status);
  http.pReason = response.reason.c_str();
  http.ReasonLength = static_cast<USHORT>(response.reason.size());
  // Content-Type is always set, even when it is empty.
  HTTP_KNOWN_HEADER& type = http.Headers.KnownHeaders[HttpHeaderContentType];
  type.pRawValue = response.content_type.c_str();
  type.RawValueLength = static_cast<USHORT>(response.content_type.size());
  std::vector<HTTP_UNKNOWN_HEADER> unknown;
  // The response points at the caller's strings and at the unknown vector rather than holding its
  // own copies, and these stay alive until the send below has completed or been cancelled.
  for (const auto& [name, value] : response.headers) {
    bool known = false;
    for (const KnownHeader& header : kKnownHeaders) {
      if (name != header.name) continue;
      http.Headers.KnownHeaders[header.id].pRawValue = value.c_str();
      http.Headers.KnownHeaders[header.id].RawValueLength = static_cast<USHORT>(value.size());
      known = true;
    }
    if (known) continue;
    HTTP_UNKNOWN_HEADER header{};
    header.pName = name.c_str();
    header.NameLength = static_cast<USHORT>(name.size());
    header.pRawValue = value.c_str();
    header.RawValueLength = static_cast<USHORT>(value.size());
    unknown.push_back(header);
  }
  http.Headers.UnknownHeaderCount = static_cast<USHORT>(unknown.size());
  http.Headers.pUnknownHeaders = unknown.empty() ? nullptr : unknown.data();
  HTTP_DATA_CHUNK body{};
  // An empty body sends no entity chunk at all.
  if (!response.body.empty()) {
    body.DataChunkType = HttpDataChunkFromMemory;
    body.FromMemory.pBuffer = const_cast<char*>(response.body.data());
    body.FromMemory.BufferLength = static_cast<ULONG>(response.body.size());
    http.EntityChunkCount = 1;
    http.pEntityChunks = &body;
  }
  // A client that does not read its answer holds the page's one thread for
  // kWriteTime at most: the request is then cancelled, its connection closed.
  Handles& h = *handles_;
  OVERLAPPED overlapped{};
  ResetEvent(h.sent);
  overlapped.hEvent = h.sent;
  ULONG status = HttpSendHttpResponse(h.queue, request.id, 0, &http, nullptr, nullptr, nullptr, 0,
                                      &overlapped, nullptr);
  // Any status other than pending means the send finished at once: NO_ERROR is success and any
  // other status is failure.
  if (status != ERROR_IO_PENDING) return status == NO_ERROR;
  DWORD bytes = 0;
  // A timeout or a failed wait cancels the request, which closes its connection. The I/O is then
  // cancelled and awaited, so the OVERLAPPED on the stack is no longer in use when the function
  // returns.
  if (WaitForSingleObject(h.sent, static_cast<DWORD>(kWriteTime.count())) != WAIT_OBJECT_0) {
    HttpCancelHttpRequest(h.queue, request.id, nullptr);
    CancelIoEx(h.queue, &overlapped);
    GetOverlappedResult(h.queue, &overlapped, &bytes, TRUE);
    return false;
  }
  return GetOverlappedResult(h.queue, &overlapped, &bytes, TRUE) != FALSE;
}

}  // namespace quelvar::health
