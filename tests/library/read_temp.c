/* A caller of the installed library: reads TEMP ("01") from the port in argv[1]. */
#include <stdio.h>

#include <kt246.h>

int main(int argc, char **argv) {
  if (argc < 2 || !opencom(argv[1])) {
    fprintf(stderr, "cannot open the port\n");
    return 1;
  }
  int temp = getcomval("01");
  int ecode = getecode();
  closecom();
  if (ecode != 0) {
    fprintf(stderr, "ecode %d\n", ecode);
    return 1;
  }
  printf("TEMP %.2f\n", temp * 0.01);
  return 0;
}
