// The child run: fork, chdir, descriptors, exec; then the parent types,
// reads both outputs without blocking on either, and waits.
#include "tests/support/ChildRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "tests/support/BuiltProgram.h"

namespace {

// Runs a program as a child process with its input, output and error output under the test's
// control, and returns what it wrote and how it ended. RunProgram builds the pipes and argument
// lists, forks, and lets BecomeProgram turn the child into the program. The parent then loops: it
// types the chunks whose line count has been reached, polls both outputs and drains what is ready,
// until both have ended or the watchdog time is up. TypeAhead prepares the simple case where all
// input is typed at once.
constexpr int kWatchdogMs = 30000;  // far beyond any run of ours: only a hang reaches it

// Under memcheck (BuiltProgram) each run of the program takes about half a
// second more, and a script that runs it fifty times needs longer.
int WatchdogMs() {
    const char* memcheck = std::getenv("STRUVU_MEMCHECK");
    return memcheck != nullptr && memcheck[0] != '\0' ? 4 * kWatchdogMs : kWatchdogMs;
}

// Storing -1 makes the descriptor its own open flag: the loop in RunProgram tests it, and closing
// twice does nothing.
void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Appends what one descriptor has; false at its end.
bool Drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        // One successful read per call: poll has reported the descriptor ready, but a second read
        // could block. The loop serves just to retry after a signal.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        return false;
    }
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = write(fd, bytes.data() + done, bytes.size() - done);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return;  // the program has gone: what it did not read stays untyped
        }
        done += static_cast<std::size_t>(sent);
    }
}

// In the child: only calls that are safe between fork and exec.
[[noreturn]] void BecomeProgram(const ChildRun& run, char* const* argv, char* const* envp, int in_read,
                                int out_write, int err_write) {
    if (chdir(run.working_directory.c_str()) != 0) _exit(126);
    dup2(out_write, 1);
    dup2(err_write, 2);
    switch (run.input) {
        case InputKind::Pipe: dup2(in_read, 0); break;
        case InputKind::DevNull: {
            const int null_fd = open("/dev/null", O_RDONLY);
            dup2(null_fd, 0);
            break;
        }
        case InputKind::Closed: close(0); break;
        case InputKind::ListeningSocket:
        case InputKind::UnboundDatagram: {
            const int socket_fd = SocketThatNeverDelivers(run.input);
            if (socket_fd < 0) _exit(125);
            dup2(socket_fd, 0);
            break;
        }
    }
    // Nothing else of ours leaks into the program.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    if (envp != nullptr) {
        execve(argv[0], argv, envp);
    } else {
        execv(argv[0], argv);
    }
    _exit(127);
}

}  // namespace

int SocketThatNeverDelivers(InputKind kind) {
    if (kind == InputKind::UnboundDatagram) return socket(AF_INET, SOCK_DGRAM, 0);
    if (kind != InputKind::ListeningSocket) return -1;
    // Bound by its family alone: the host names it (in the abstract
    // namespace, no file).
    const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_fd < 0 ||
        bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address.sun_family) != 0 ||
        listen(socket_fd, 1) != 0) {
        return -1;
    }
    return socket_fd;
}

ChildOutcome RunProgram(const ChildRun& run) {
    signal(SIGPIPE, SIG_IGN);  // a program that ends before reading what we type is no error of ours
    int in_pipe[2], out_pipe[2], err_pipe[2];
    ChildOutcome outcome;
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return outcome;

    const std::string& program = run.program.empty() ? BuiltProgram() : run.program;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (run.environment) {
        for (const std::string& setting : *run.environment) envp.push_back(const_cast<char*>(setting.c_str()));
        envp.push_back(nullptr);
    }

    const pid_t pid = fork();
    if (pid == 0) {
        BecomeProgram(run, argv.data(), run.environment ? envp.data() : nullptr, in_pipe[0], out_pipe[1],
                      err_pipe[1]);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
    if (pid < 0) {
        CloseIfOpen(in_fd);
        CloseIfOpen(out_fd);
        CloseIfOpen(err_fd);
        return outcome;
    }
    if (run.input != InputKind::Pipe) CloseIfOpen(in_fd);

    std::size_t next_chunk = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WatchdogMs());
    while (out_fd >= 0 || err_fd >= 0) {
        // Type every chunk whose moment has come.
        while (in_fd >= 0 && next_chunk < run.typed.size()) {
            const TypedChunk& chunk = run.typed[next_chunk];
            const auto lines = static_cast<std::size_t>(std::count(outcome.out.begin(), outcome.out.end(), '\n'));
            if (lines < chunk.after_lines) break;
            if (chunk.pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(chunk.pause_ms));
            WriteAll(in_fd, chunk.bytes);
            ++next_chunk;
        }
        if (in_fd >= 0 && next_chunk == run.typed.size()) CloseIfOpen(in_fd);  // the end of the input

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            outcome.hung = true;
            break;
        }
        pollfd ready[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        const int polled = poll(ready, 2, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (polled < 0 && errno != EINTR) break;
        if (out_fd >= 0 && (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            !Drain(out_fd, outcome.out)) {
            CloseIfOpen(out_fd);
        }
        if (err_fd >= 0 && (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            !Drain(err_fd, outcome.err)) {
            CloseIfOpen(err_fd);
        }
    }
    CloseIfOpen(in_fd);
    CloseIfOpen(out_fd);
    CloseIfOpen(err_fd);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && !outcome.hung) outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

ChildRun TypeAhead(const std::string& working_directory, std::vector<std::string> arguments,
                   const std::string& bytes) {
    ChildRun run;
    run.working_directory = working_directory;
    run.arguments = std::move(arguments);
    run.input = InputKind::Pipe;
    // Zero lines and zero pause send the bytes before any output is awaited, after which the input
    // is closed.
    run.typed = {TypedChunk{0, 0, bytes}};
    return run;
}
