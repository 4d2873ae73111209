#include "health/http/BoundedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "common/Mutex.h"

namespace quelvar::health {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits are cut into slices so that a stopping server is noticed soon.
constexpr milliseconds kSlice{50};

// Set while the listener thread runs a connection that found no room: the
// library hands us a connection only as a task to run, so a refused one is
// run at once on the listener thread and closed there.
thread_local bool refusing = false;

// A fixed set of workers and a bounded queue of connections waiting for one.
// Thread contract: enqueue is called on the listener thread, shutdown on it
// too when listening ends; the tasks run on the workers (or, refused, on the
// listener thread).
class ConnectionPool final : public httplib::TaskQueue {
 public:
  ConnectionPool(int workers, size_t waiting_room, std::atomic<int>& waiting)
      : waiting_room_(waiting_room), waiting_(waiting) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override EXCLUDES(mutex_) {
    {
      MutexLock lock(mutex_);
      if (queue_.size() < waiting_room_) {
        queue_.push_back(std::move(fn));
        waiting_ = static_cast<int>(queue_.size());
        changed_.NotifyOne();
        return;
      }
    }
    refusing = true;
    fn();
    refusing = false;
  }

  // Connections still queued are run, and close at once since the server
  // is stopping.
  void shutdown() override EXCLUDES(mutex_) {
    {
      MutexLock lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    changed_.NotifyAll();
    for (auto& thread : threads_) thread.join();
  }

 private:
  void Work() EXCLUDES(mutex_) {
    for (;;) {
      std::function<void()> task;
      {
        MutexLock lock(mutex_);
        while (!stopping_ && queue_.empty()) changed_.Wait(mutex_);
        if (queue_.empty()) return;
        task = std::move(queue_.front());
        queue_.pop_front();
        waiting_ = static_cast<int>(queue_.size());
      }
      task();
    }
  }

  const size_t waiting_room_;
  std::atomic<int>& waiting_;
  Mutex mutex_;
  CondVar changed_;
  std::deque<std::function<void()>> queue_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::vector<std::thread> threads_;  // last: started once the rest exists
};

// Waits until `sock` has `events`, `deadline` passes, or `give_up` says so.
bool WaitFor(socket_t sock, short events, Clock::time_point deadline,
             const std::function<bool()>& give_up) {
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline || give_up()) return false;
    const auto slice =
        std::min<milliseconds>(kSlice, std::chrono::ceil<milliseconds>(deadline - now));
    pollfd entry{sock, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(slice.count()));
    if (ready > 0) return true;  // also on an error or hang-up: the read says which
    if (ready < 0 && errno != EINTR) return false;
  }
}

void Address(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                      : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

// One request's exchange on a connection: everything read must arrive by
// one deadline, everything written by another, whatever the pace of the
// bytes; a stopping server ends both.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, std::function<bool()> stopping)
      : sock_(sock),
        read_deadline_(Clock::now() + BoundedServer::kRequestTime),
        write_deadline_(Clock::now() + BoundedServer::kRequestTime + BoundedServer::kWriteTime),
        stopping_(std::move(stopping)) {}

  bool is_readable() const override {
    return begin_ < end_ || WaitFor(sock_, POLLIN, read_deadline_, stopping_);
  }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, write_deadline_, stopping_); }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      if (!WaitFor(sock_, POLLIN, read_deadline_, stopping_)) return -1;
      const ssize_t n = recv(sock_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t taken = std::min(size, end_ - begin_);
    std::copy_n(buffer_ + begin_, taken, ptr);
    begin_ += taken;
    return static_cast<ssize_t>(taken);
  }

  // Never blocks in send: a client that stops reading would hold the worker
  // past any deadline. What did not fit is sent at the next call.
  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    const ssize_t sent = send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Address(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Address(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  const socket_t sock_;
  const Clock::time_point read_deadline_;
  const Clock::time_point write_deadline_;
  const std::function<bool()> stopping_;
  char buffer_[4096];
  size_t begin_ = 0;
  size_t end_ = 0;
};

void Close(socket_t sock) {
  shutdown(sock, SHUT_RDWR);
  close(sock);
}

}  // namespace

BoundedServer::BoundedServer() {
  new_task_queue = [this] { return new ConnectionPool(kWorkers, kWaiting, waiting_); };
  // Nothing is posted to the page; a body is only read to be refused.
  set_payload_max_length(8192);
}

bool BoundedServer::AwaitRequest(socket_t sock) const {
  const auto start = Clock::now();
  return WaitFor(sock, POLLIN, start + kIdleTime, [this, start] {
    return Stopping() || (waiting_ > 0 && Clock::now() - start >= kIdleTimeWhenBusy);
  });
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  if (refusing) {
    // Best effort, without waiting: the client learns why it is closed.
    static constexpr char kBusy[] =
        "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    send(sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    Close(sock);
    return false;
  }
  bool served = false;
  for (int count = 1; count <= kRequestsPerConnection && AwaitRequest(sock); ++count) {
    DeadlineStream stream(sock, [this] { return Stopping(); });
    bool closed = false;
    served = process_request(stream, count == kRequestsPerConnection, closed, nullptr);
    if (!served || closed) break;
  }
  Close(sock);
  return served;
}

}  // namespace quelvar::health
