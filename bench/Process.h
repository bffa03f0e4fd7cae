#pragma once
// What the benchmark programs measure of processes: the resident memory of this one, and a child
// program run to its end with the "key value" lines it prints.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// VmRSS of this process in kB (0 when it cannot be read).
inline long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The proportional (PSS) and resident memory in kB of a process and every process it started (a
// web engine's helpers), as the app's --bench-web-pages reports its own.
struct TreeMemory {
    long long pssKb = 0;
    long long rssKb = 0;
};
inline TreeMemory processTreeMemory(pid_t root)
{
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        const std::string rest = line.substr(line.rfind(')') + 2);   // state, ppid, ...
        const size_t space = rest.find(' ');
        children[pid_t(std::atol(rest.c_str() + space + 1))].push_back(pid_t(std::atol(name.c_str())));
    }
    TreeMemory total;
    std::vector<pid_t> todo{root};
    while (!todo.empty()) {
        const pid_t pid = todo.back();
        todo.pop_back();
        for (pid_t child : children[pid])
            todo.push_back(child);
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.rfind("Pss:", 0) == 0)
                total.pssKb += std::stoll(line.substr(4));
            else if (line.rfind("Rss:", 0) == 0)
                total.rssKb += std::stoll(line.substr(4));
        }
    }
    return total;
}

inline long long steadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ChildRun {
    long long spawnedAtUs = 0;
    std::map<std::string, std::string> values;   // "key value" lines of its output
    bool ok = false;                              // ended by itself with status 0
};

// Runs `program` with `args` and its standard output captured; `inChild` runs in the child
// before the program starts (to set its environment).
inline ChildRun runChild(const std::string &program, const std::vector<std::string> &args, const std::function<void()> &inChild = {})
{
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    run.spawnedAtUs = steadyMicroseconds();
    const pid_t pid = fork();
    if (pid == 0) {
        if (inChild)
            inChild();
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            run.values[line.substr(0, space)] = line.substr(space + 1);
        start = end + 1;
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace bench
