/* The host's own read of a folder, the floor under a table named in it:
   open, getdents64 to the end into one 32 KiB buffer, close, and the count
   of entries written. Build: cc -O2 -static -o folder_read folder_read.c
   Run: ./folder_read FOLDER */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>
int main(int argc, char **argv) {
  static char buffer[32768];
  if (argc < 2) return 2;
  int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 1;
  long entries = 0;
  for (;;) {
    long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got; at += *(unsigned short *)(buffer + at + 16)) ++entries;
  }
  close(fd);
  char line[32];
  int length = snprintf(line, sizeof line, "%ld\n", entries);
  return write(1, line, length) == length ? 0 : 1;
}
