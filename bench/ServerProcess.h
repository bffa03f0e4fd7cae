#pragma once
// A business server on loopback in a child process of its own. It is forked before Qt starts (a
// fork of a process with threads may inherit a held lock), and it keeps what it needs to answer
// (its threads, its copies of the replies) out of the measured program's memory and time, as a
// real server would.
#include <httplib.h>

#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

class ServerProcess {
public:
    // `routes` sets up the server's handlers in the child; port() is 0 when it did not start.
    explicit ServerProcess(const std::function<void(httplib::Server &)> &routes)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);   // never outlives a benchmark that crashed
            close(fds[0]);
            httplib::Server server;
            routes(server);
            server.set_tcp_nodelay(true);
            server.set_keep_alive_max_count(1000000);
            server.set_keep_alive_timeout(60);
            const int port = server.bind_to_any_port("127.0.0.1");
            if (write(fds[1], &port, sizeof port) != sizeof port)
                _exit(1);
            close(fds[1]);
            server.listen_after_bind();
            _exit(0);
        }
        close(fds[1]);
        if (pid_ < 0 || read(fds[0], &port_, sizeof port_) != sizeof port_)
            port_ = 0;
        close(fds[0]);
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    int port() const { return port_; }
    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

} // namespace bench
