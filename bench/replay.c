/* The output alone: writes a file that the program wrote to a pipe to
   standard output again, in the writes the program made, so that the
   benchmark can set the kernel's share of a run (the writes, and the reader
   they wake) beside the whole run. The plain monitor sends each page, 25
   lines, in one write; so does this, page by page. The file is mapped with
   its pages at hand (one call, no copy and no fault for each page of it),
   so that what this process costs beyond the writes is only its start, the
   open and the map.

   Build static, as the benchmark does: cc -O2 -static -o replay replay.c
   Usage: replay FILE   (status 0 when every byte went out) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kPageLines = 25 };

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    const int fd = open(argv[1], O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return 1;
    const size_t size = (size_t)info.st_size;
    if (size == 0) return 0;
    const char *bytes = mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (bytes == MAP_FAILED) return 1;
    size_t start = 0;
    int lines = 0;
    for (size_t at = 0; at < size; ++at) {
        if (bytes[at] != '\n' || ++lines < kPageLines) continue;
        /* A page ends here: one write, as the program's. */
        for (size_t sent = start; sent <= at;) {
            const ssize_t done = write(1, bytes + sent, at + 1 - sent);
            if (done <= 0) return 1;
            sent += (size_t)done;
        }
        start = at + 1;
        lines = 0;
    }
    for (size_t sent = start; sent < size;) {  /* anything after the last whole page */
        const ssize_t done = write(1, bytes + sent, size - sent);
        if (done <= 0) return 1;
        sent += (size_t)done;
    }
    return 0;
}
