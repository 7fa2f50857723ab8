#pragma once
// Running the built program in a temporary folder, and talking HTTP to it.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/paths.h"

extern char** environ;

namespace zv::test::server {

namespace fs = std::filesystem;

inline std::string ProgramPath() { return zv::test::BinaryDir() + "/zolverastone"; }
inline std::string SourceRoot() { return zv::test::DataDir() + "/.."; }

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// A fresh folder, removed with everything in it at the end.
class TempDir {
 public:
  // Made beside the built program, so that it can be linked rather than copied.
  TempDir() {
    std::string tmpl = zv::test::BinaryDir() + "/zv-server-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The program in folder dir: a hard link when possible, else a copy.
inline void PlaceProgram(const TempDir& dir) {
  std::error_code ec;
  fs::create_hard_link(ProgramPath(), dir / "zolverastone", ec);
  if (ec) fs::copy_file(ProgramPath(), dir / "zolverastone");
}

// The environment of this process without the program's option variables.
inline std::vector<std::string> CleanEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (name == "S" || name == "E" || name == "V" || name == "P") continue;
    env.push_back(entry);
  }
  return env;
}

enum class Stdin { Text, Directory, Closed };

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  std::string out, err;
};

// A started child process with pipes to its standard output and error.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
        Stdin in = Stdin::Text) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) || ::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC))
      throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in == Stdin::Text) {
      posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
    } else if (in == Stdin::Directory) {
      posix_spawn_file_actions_addopen(&fa, 0, "/", O_RDONLY | O_DIRECTORY, 0);
    } else {
      posix_spawn_file_actions_addclose(&fa, 0);
    }
    posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err_pipe[1], 2);
    std::vector<std::string> argv_s = {program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_copy = env;
    for (auto& e : env_copy) envp.push_back(e.data());
    envp.push_back(nullptr);
    int rc = ::posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    err_ = err_pipe[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_})
      if (fd >= 0) ::close(fd);
  }

  // Writes all of text to standard input and closes it.
  void Feed(const std::string& text) {
    size_t done = 0;
    ::signal(SIGPIPE, SIG_IGN);
    while (done < text.size()) {
      ssize_t n = ::write(in_, text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(in_);
    in_ = -1;
  }

  // Reads standard output until it holds `want` or the process closes it.
  bool WaitForOutput(const std::string& want, int max_ms = 20000) {
    for (int waited = 0; out_text_.find(want) == std::string::npos; waited += 50) {
      if (waited > max_ms) return false;
      if (!Pump(50)) return out_text_.find(want) != std::string::npos;
    }
    return true;
  }

  // Waits for the end of the process, collecting its output.
  RunResult Finish() {
    if (in_ >= 0) {
      ::close(in_);
      in_ = -1;
    }
    while (Pump(100)) {
    }
    int st = 0;
    ::waitpid(pid_, &st, 0);
    reaped_ = true;
    RunResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = out_text_;
    r.err = err_text_;
    return r;
  }

  // Ends the process (it has no shut-down path of its own).
  void Stop() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      reaped_ = true;
    }
  }

  const std::string& out() const { return out_text_; }
  const std::string& err() const { return err_text_; }

 private:
  // One round of reading; false once both pipes are closed.
  bool Pump(int timeout_ms) {
    std::vector<pollfd> fds;
    if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
    if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
    if (fds.empty()) return false;
    if (::poll(fds.data(), fds.size(), timeout_ms) <= 0) return true;
    for (auto& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = ::read(p.fd, buf, sizeof buf);
      std::string& sink = p.fd == out_ ? out_text_ : err_text_;
      if (n > 0) {
        sink.append(buf, static_cast<size_t>(n));
      } else {
        ::close(p.fd);
        (p.fd == out_ ? out_ : err_) = -1;
      }
    }
    return true;
  }

  pid_t pid_ = -1;
  bool reaped_ = false;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string out_text_, err_text_;
};

inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& input = "", Stdin in = Stdin::Text) {
  Child c(program, args, env, in);
  if (in == Stdin::Text) c.Feed(input);
  return c.Finish();
}

// A loopback port that was free a moment ago.
inline int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// A connected loopback socket, or -1.
inline int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads until the peer closes (or nothing comes for max_ms).
inline std::string ReadAll(int fd, int max_ms = 10000) {
  std::string out;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, max_ms) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Reads one answer with a Content-Length body from a kept-alive connection.
inline std::string ReadOneAnswer(int fd, int max_ms = 10000) {
  std::string out;
  char buf[65536];
  for (;;) {
    size_t end = out.find("\r\n\r\n");
    if (end != std::string::npos) {
      size_t cl = out.find("Content-Length: ");
      size_t want = cl == std::string::npos || cl > end ? 0 : std::stoul(out.substr(cl + 16));
      if (out.size() >= end + 4 + want) return out;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, max_ms) <= 0) return out;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return out;
    out.append(buf, static_cast<size_t>(n));
  }
}

// Sends raw bytes on a new connection and returns everything answered.
inline std::string RawExchange(int port, const std::string& request) {
  int fd = Connect(port);
  if (fd < 0) return "";
  SendAll(fd, request);
  ::shutdown(fd, SHUT_WR);
  std::string answer = ReadAll(fd);
  ::close(fd);
  return answer;
}

struct HttpAnswer {
  long status = 0;
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool ok = false;  // the exchange completed
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("<absent>") : it->second;
  }
};

struct HttpCall {
  std::string method = "GET";
  std::string path = "/";
  std::string body{};
  std::optional<std::string> user{};  // basic-authentication "user:" (password empty)
  std::vector<std::string> headers{};  // raw "Name: value" lines
};

// One exchange with libcurl; no redirects followed, paths sent as written.
inline HttpAnswer Fetch(int port, const HttpCall& call) {
  HttpAnswer a;
  CURL* c = curl_easy_init();
  std::string url = "http://127.0.0.1:" + std::to_string(port) + call.path;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  if (call.method == "HEAD") curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  if (call.method == "POST" || !call.body.empty()) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, call.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
  }
  std::string userpwd;
  if (call.user) {
    userpwd = *call.user + ":";
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERPWD, userpwd.c_str());
  }
  curl_slist* list = nullptr;
  for (const auto& h : call.headers) list = curl_slist_append(list, h.c_str());
  if (list) curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  auto body_cb = +[](char* p, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(p, s * n);
    return s * n;
  };
  auto header_cb = +[](char* p, size_t s, size_t n, void* u) {
    std::string line(p, s * n);
    auto* hs = static_cast<std::multimap<std::string, std::string>*>(u);
    if (line.rfind("HTTP/", 0) == 0) hs->clear();  // a new answer (after 100 Continue)
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' '))
        value.pop_back();
      hs->emplace(name, value);
    }
    return s * n;
  };
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, body_cb);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, header_cb);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &a.headers);
  a.ok = curl_easy_perform(c) == CURLE_OK;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
  curl_slist_free_all(list);
  curl_easy_cleanup(c);
  return a;
}

// The program copied into a folder of its own, optionally with a
// config.json, started in server mode on a free loopback port.
class Server {
 public:
  struct Setup {
    std::optional<std::string> config{};  // text of config.json; none: no file
    std::vector<std::string> args{};      // added after "-s -p PORT"
    std::vector<std::string> extra_env{};  // "{PORT}" stands for the port
    bool use_args = true;                 // false: every option comes from args/env
    std::vector<std::string> make_dirs{};  // folders made beside the program first
  };

  explicit Server(Setup setup) {
    PlaceProgram(dir_);
    if (setup.config) WriteText(dir_ / "config.json", *setup.config);
    for (const auto& d : setup.make_dirs) fs::create_directory(dir_ / d);
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
      port_ = FreePort();
      std::vector<std::string> args;
      if (setup.use_args) args = {"-s", "-p", std::to_string(port_)};
      args.insert(args.end(), setup.args.begin(), setup.args.end());
      auto env = CleanEnvironment();
      for (auto e : setup.extra_env) {
        size_t at = e.find("{PORT}");
        if (at != std::string::npos) e.replace(at, 6, std::to_string(port_));
        env.push_back(e);
      }
      child_ = std::make_unique<Child>(dir_ / "zolverastone", args, env);
      if (!child_->WaitForOutput("Ctrl + C to close\n")) continue;
      for (int i = 0; i < 400 && !started_; ++i) {
        int fd = Connect(port_);
        if (fd >= 0) {
          ::close(fd);
          started_ = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
      }
    }
  }
  ~Server() {
    if (child_) child_->Stop();
  }

  bool started() const { return started_; }
  int port() const { return port_; }
  const TempDir& dir() const { return dir_; }
  std::string Log() const { return Slurp(dir_ / "log.log"); }
  HttpAnswer Fetch(const HttpCall& call) const { return server::Fetch(port_, call); }

 private:
  TempDir dir_;
  std::unique_ptr<Child> child_;
  int port_ = 0;
  bool started_ = false;
};

}  // namespace zv::test::server
