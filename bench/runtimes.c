/* Whole-process run times, side by side: each case is a command run with
   standard input /dev/null and standard output a pipe or a pseudo-terminal
   of 80 x 25 that this program drains; the cases take turns, in rounds of
   shuffled order, so that a change in the machine's load falls on all of
   them alike. For
   each case: the median, lowest and 90th percentile wall time from the
   spawn to the reaped end, the median page faults (from wait4), and the
   peak resident memory of one more run.

   The timed runs are spawned as vfork does (the least the spawn can add to
   every case). The kernel counts a process's peak resident memory over its
   exec, so a child that shares its parent's memory until the exec reports
   at least the parent's: the memory run is forked instead, from this
   program built static, whose own few pages stay below any program's.

   Usage: runtimes RUNS LABEL MODE [NAME=VALUE...] COMMAND... [-- LABEL ...]...
   MODE is pipe or pty; NAME=VALUE words before the command are added to
   the command's environment, as env(1) would, without a process for it. Output, one line a case:
   LABEL median_us min_us p90_us maxrss_kb faults failed_runs */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { kMaxCases = 16, kMaxRuns = 5000, kMaxEnv = 256 };

struct Case {
    const char *label;
    int on_pty;
    char **argv;
    char *env[kMaxEnv];
    long times_us[kMaxRuns];
    long faults[kMaxRuns];
    long maxrss_kb;  /* of the memory run */
    int failures;    /* runs that did not exit with status 0 */
};

static struct Case cases[kMaxCases];

static long NowUs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000L + now.tv_nsec / 1000;
}

static int CompareLong(const void *a, const void *b) {
    const long x = *(const long *)a, y = *(const long *)b;
    return (x > y) - (x < y);
}

/* One run: the output drained to its end (EOF on a pipe, EIO on a
   pseudo-terminal once the child has closed it), then the child reaped. */
static void RunOnce(struct Case *c, int run, int for_memory) {
    int out_read = -1, out_write = -1;
    if (c->on_pty) {
        struct winsize size = {.ws_row = 25, .ws_col = 80};
        if (openpty(&out_read, &out_write, NULL, NULL, &size) != 0) {
            perror("openpty");
            exit(1);
        }
    } else {
        int fds[2];
        if (pipe(fds) != 0) {
            perror("pipe");
            exit(1);
        }
        out_read = fds[0];
        out_write = fds[1];
    }
    /* A session of its own, so that the run has no controlling terminal
       to take keys from (the program reads them there when its standard
       input gives none): nobody is at its prompts. */
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_write, 1);
    posix_spawn_file_actions_addclose(&actions, out_read);
    posix_spawn_file_actions_addclose(&actions, out_write);

    const long start = NowUs();
    pid_t pid;
    if (for_memory) {
        pid = fork();
        if (pid == 0) {
            setsid();
            const int in = open("/dev/null", O_RDONLY);
            if (in != 0) {
                dup2(in, 0);
                close(in);
            }
            dup2(out_write, 1);
            close(out_read);
            close(out_write);
            execve(c->argv[0], c->argv, c->env);
            _exit(127);
        }
    } else if (posix_spawn(&pid, c->argv[0], &actions, &attributes, c->argv, c->env) != 0) {
        pid = -1;
    }
    if (pid < 0) {
        perror(c->argv[0]);
        exit(1);
    }
    close(out_write);
    char sink[65536];
    for (;;) {
        const ssize_t got = read(out_read, sink, sizeof sink);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const long end = NowUs();
    close(out_read);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++c->failures;
    if (for_memory) {
        c->maxrss_kb = usage.ru_maxrss;
        return;
    }
    c->times_us[run] = end - start;
    c->faults[run] = usage.ru_minflt + usage.ru_majflt;
}

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: %s RUNS LABEL pipe|pty COMMAND... [-- LABEL MODE COMMAND...]...\n", argv[0]);
        return 2;
    }
    const int runs = atoi(argv[1]);
    if (runs < 1 || runs > kMaxRuns) {
        fprintf(stderr, "runs: 1 to %d\n", kMaxRuns);
        return 2;
    }
    int count = 0;
    for (int i = 2; i < argc && count < kMaxCases;) {
        if (i + 2 >= argc) {
            fprintf(stderr, "a case needs a label, a mode and a command\n");
            return 2;
        }
        struct Case *c = &cases[count++];
        c->label = argv[i];
        c->on_pty = strcmp(argv[i + 1], "pty") == 0;
        int j = i + 2;
        int e = 0;
        for (; j < argc && strchr(argv[j], '=') != NULL && e < kMaxEnv - 1; ++j) c->env[e++] = argv[j];
        for (char **old = environ; *old != NULL && e < kMaxEnv - 1; ++old) {
            /* a name given on the command line replaces the inherited one */
            const size_t name_length = strcspn(*old, "=");
            int given = 0;
            for (int k = 0; k < e && !given; ++k) {
                given = strncmp(c->env[k], *old, name_length + 1) == 0;
            }
            if (!given) c->env[e++] = *old;
        }
        c->env[e] = NULL;
        c->argv = &argv[j];
        while (j < argc && strcmp(argv[j], "--") != 0) ++j;
        if (j < argc) argv[j] = NULL; /* the command's argv ends here */
        i = j + 1;
    }
    /* The memory runs first, while this program has touched none of its
       arrays of times: the forked child counts the parent's resident pages
       as its own until the exec, and after thousands of runs those arrays
       alone would be more than a run of the program. */
    for (int k = 0; k < count; ++k) RunOnce(&cases[k], 0, 1);
    for (int warm = 0; warm < 3; ++warm) {
        for (int k = 0; k < count; ++k) RunOnce(&cases[k], 0, 0);
    }
    for (int k = 0; k < count; ++k) cases[k].failures = 0;
    /* Each round runs every case once, in an order of its own: in a fixed
       order each case would always follow the same one, and what a run
       leaves behind (caches, the CPU's clock) would fall on its follower
       alone. */
    int order[kMaxCases];
    for (int k = 0; k < count; ++k) order[k] = k;
    srand((unsigned)NowUs());
    for (int run = 0; run < runs; ++run) {
        for (int k = count - 1; k > 0; --k) {
            const int other = rand() % (k + 1);
            const int kept = order[k];
            order[k] = order[other];
            order[other] = kept;
        }
        for (int k = 0; k < count; ++k) RunOnce(&cases[order[k]], run, 0);
    }
    for (int k = 0; k < count; ++k) {
        struct Case *c = &cases[k];
        qsort(c->times_us, (size_t)runs, sizeof c->times_us[0], CompareLong);
        qsort(c->faults, (size_t)runs, sizeof c->faults[0], CompareLong);
        printf("%s %ld %ld %ld %ld %ld %d\n", c->label, c->times_us[runs / 2], c->times_us[0],
               c->times_us[runs * 9 / 10], c->maxrss_kb, c->faults[runs / 2], c->failures);
    }
    return 0;
}
