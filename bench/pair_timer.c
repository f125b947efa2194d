/* Times two shell commands as whole processes, in turn (A B A B ...), and
   prints the min, median and max of each one's wall and CPU time and of the
   ratio A/B taken pair by pair. usage: pair RUNS 'COMMAND A' 'COMMAND B' */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* One run of the command by /bin/sh: wall and CPU seconds; exits on failure. */
static void run(const char *command, double *wall, double *cpu) {
  double start = now();
  pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command, (char *)0);
    _exit(127);
  }
  int status;
  struct rusage use;
  if (pid < 0 || wait4(pid, &status, 0, &use) != pid) { perror("pair"); exit(1); }
  *wall = now() - start;
  *cpu = use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + use.ru_stime.tv_sec + use.ru_stime.tv_usec / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "pair: failed: %s\n", command);
    exit(1);
  }
}

static int less(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y;
}

static void show(const char *what, double *v, int n, double scale, const char *unit) {
  qsort(v, n, sizeof *v, less);
  printf("  %-10s %9.3f %9.3f %9.3f %s\n", what, v[0] * scale, v[n / 2] * scale, v[n - 1] * scale, unit);
}

int main(int argc, char **argv) {
  if (argc != 4 || atoi(argv[1]) < 1) { fprintf(stderr, "usage: pair RUNS 'A' 'B'\n"); return 2; }
  int n = atoi(argv[1]);
  double *v = calloc(6 * (size_t)n, sizeof *v), w, c;
  double *aw = v, *ac = v + n, *bw = v + 2 * n, *bc = v + 3 * n, *rw = v + 4 * n, *rc = v + 5 * n;
  run(argv[2], &w, &c); /* one of each first, not counted */
  run(argv[3], &w, &c);
  for (int i = 0; i < n; ++i) {
    run(argv[2], &aw[i], &ac[i]);
    run(argv[3], &bw[i], &bc[i]);
    rw[i] = aw[i] / bw[i];
    rc[i] = bc[i] > 0 ? ac[i] / bc[i] : 0;
  }
  printf("  %-10s %9s %9s %9s\n", "", "min", "median", "max");
  show("A wall", aw, n, 1e3, "ms");
  show("B wall", bw, n, 1e3, "ms");
  show("A/B wall", rw, n, 1, "");
  show("A cpu", ac, n, 1e3, "ms");
  show("B cpu", bc, n, 1e3, "ms");
  show("A/B cpu", rc, n, 1, "");
  return 0;
}
