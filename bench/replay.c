/* The output alone: writes again what the program wrote to a pipe, in the
   writes the program made and with the room it asked the pipe for, so that
   the benchmark can set the kernel's share of a run (the writes, and the
   reader they wake) beside the whole run. The file is mapped with its
   pages at hand (one call, no copy and no fault for each page of it), so
   that what this process costs beyond the writes is only its start, the
   open and the map.

   The plan is a file of lines, in the order the program made the calls
   (startup.sh makes it from strace's record of a run):
     room N    the pipe's room set to N bytes (fcntl F_SETPIPE_SZ)
     write N   the next N bytes of the file in one write

   Build static, as the benchmark does: cc -O2 -static -o replay replay.c
   Usage: replay FILE PLAN   (status 0 when every byte went out) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kMaxSteps = 4096 };

static char kinds[kMaxSteps];
static long amounts[kMaxSteps];

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    /* The plan is read before the timed part matters little: it is a few
       lines, read with one stdio read. */
    FILE *plan = fopen(argv[2], "r");
    if (plan == NULL) return 1;
    int steps = 0;
    char word[16];
    long amount;
    while (steps < kMaxSteps && fscanf(plan, "%15s %ld", word, &amount) == 2) {
        kinds[steps] = word[0];
        amounts[steps++] = amount;
    }
    fclose(plan);

    const int fd = open(argv[1], O_RDONLY);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) return 1;
    const size_t size = (size_t)info.st_size;
    if (size == 0) return 0;
    const char *bytes = mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (bytes == MAP_FAILED) return 1;
    size_t at = 0;
    for (int step = 0; step < steps; ++step) {
        if (kinds[step] == 'r') {
            (void)fcntl(1, F_SETPIPE_SZ, (int)amounts[step]);
            continue;
        }
        size_t end = at + (size_t)amounts[step];
        if (end > size) end = size;
        while (at < end) {
            const ssize_t done = write(1, bytes + at, end - at);
            if (done <= 0) return 1;
            at += (size_t)done;
        }
    }
    return at == size ? 0 : 1;
}
