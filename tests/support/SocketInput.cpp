// A helper of the tests: runs a program with standard input a socket that
// can never deliver, in a session of its own, so that no key can come from
// a controlling terminal either:
//   struvu_socket_input listening|datagram PROGRAM [ARGUMENT...]
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/support/ChildRun.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s listening|datagram PROGRAM [ARGUMENT...]\n", argv[0]);
        return 125;
    }
    const InputKind kind = std::strcmp(argv[1], "listening") == 0 ? InputKind::ListeningSocket
                           : std::strcmp(argv[1], "datagram") == 0 ? InputKind::UnboundDatagram
                                                                    : InputKind::Pipe;
    const int socket_fd = SocketThatNeverDelivers(kind);
    if (socket_fd < 0 || dup2(socket_fd, 0) != 0) {
        std::perror("struvu_socket_input");
        return 125;
    }
    if (socket_fd != 0) close(socket_fd);
    setsid();
    execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
