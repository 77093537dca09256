/* A program of a library user's on a shared board: for SECONDS it writes a
 * value of its own to a register and reads it back, and reads a register
 * preset to a value it knows. Every reply must be its own: a value that is
 * not is counted as wrong.
 *   share_client PORT WRITE_CODE READ_CODE PRESET_READ_CODE PRESET_VALUE SECONDS
 * Prints "transactions N failed F wrong W" and exits 0 when F and W are 0. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <kt246.h>

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: share_client PORT WRITE READ PRESET_READ PRESET_VALUE SECONDS\n");
    return 2;
  }
  const int preset = atoi(argv[5]);
  const double end = now() + atof(argv[6]);
  if (!opencom(argv[1])) {
    fprintf(stderr, "share_client: cannot open %s\n", argv[1]);
    return 1;
  }
  long transactions = 0, failed = 0, wrong = 0;
  int value = (int)getpid() * 1000;
  while (now() < end) {
    ++value;
    const int written = setint(argv[2], value);
    failed += getecode() != 0;
    wrong += getecode() == 0 && written != value;
    const int read = getcomval(argv[3]);
    failed += getecode() != 0;
    wrong += getecode() == 0 && read != value;
    const int held = getcomval(argv[4]);
    failed += getecode() != 0;
    wrong += getecode() == 0 && held != preset;
    transactions += 3;
  }
  closecom();
  printf("transactions %ld failed %ld wrong %ld\n", transactions, failed, wrong);
  return failed == 0 && wrong == 0 ? 0 : 1;
}
