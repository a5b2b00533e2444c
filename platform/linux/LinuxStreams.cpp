// The POSIX host's standard streams: descriptors 0 to 2 kept open, what
// standard input is as a source of keys, whether standard error is another file than standard output, whole writes and the
// text of an errno.
#include "platform/host/HostStreams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

}  // namespace

void ProvideStandardStreams() {
    // One call asks about all three: poll marks a descriptor that is not
    // open POLLNVAL, and waits for nothing with a timeout of 0. Should the
    // call itself fail, each is asked on its own.
    pollfd streams[] = {{kStandardInputFd, 0, 0}, {kStandardOutputFd, 0, 0}, {kStandardErrorFd, 0, 0}};
    const bool polled = poll(streams, 3, 0) >= 0;
    const int modes[] = {O_RDONLY, O_RDONLY, O_WRONLY};  // standard output: every write fails
    for (int fd = kStandardInputFd; fd <= kStandardErrorFd; ++fd) {
        const bool open_now = polled ? (streams[fd].revents & POLLNVAL) == 0 : IsOpen(fd);
        if (open_now) continue;
        const int opened = open("/dev/null", modes[fd]);  // the lowest free number: fd itself
        if (opened != fd && opened >= 0) close(opened);
    }
}

StandardInputKind ClassifyStandardInput(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return StandardInputKind::NoKeys;
    if (S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode)) return StandardInputKind::Stream;  // a pipe is a FIFO
    if (S_ISCHR(info.st_mode) && isatty(fd) == 1) return StandardInputKind::Terminal;
    return StandardInputKind::NoKeys;
}

bool MessagesWantStandardError() {
    struct stat out_info;
    struct stat err_info;
    if (fstat(kStandardOutputFd, &out_info) != 0 || fstat(kStandardErrorFd, &err_info) != 0) {
        return true;
    }
    return out_info.st_dev != err_info.st_dev || out_info.st_ino != err_info.st_ino;
}

int WriteWhole(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t sent = write(fd, bytes, count);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A descriptor left non-blocking by whoever handed it over:
                // wait until it takes more.
                pollfd ready{fd, POLLOUT, 0};
                if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return errno;
        }
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return 0;
}

namespace {

// What makes a write large enough to ask for room first (a few pages of a
// listing at once), and the room asked for: the longest listing, 64 pages
// of up to about 3 KB each, with room to spare.
constexpr std::size_t kLargeWriteBytes = 16 * 1024;
constexpr int kPipeRoomBytes = 256 * 1024;

bool pipe_room_asked = false;  // written only by WriteOutput

}  // namespace

int WriteOutput(int fd, const char* bytes, std::size_t count) {
    if (count >= kLargeWriteBytes && !pipe_room_asked) {
        pipe_room_asked = true;
        // Fails for anything but a pipe, or past the user's limit for pipe
        // room: the writes then wait for the reader as before. A pipe
        // already made larger is left as it is.
        const int room = fcntl(fd, F_GETPIPE_SZ);
        if (room > 0 && room < kPipeRoomBytes) (void)fcntl(fd, F_SETPIPE_SZ, kPipeRoomBytes);
    }
    return WriteWhole(fd, bytes, count);
}

const char* HostErrorText(int error) { return std::strerror(error); }
