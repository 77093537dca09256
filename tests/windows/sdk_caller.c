/* A Windows program built from the SDK archive alone, as its users build one:
 * kt246.h and an import library, no LoadLibrary. It prints the version in
 * the DLL's version resource, then writes FIXED SET TEMP on the port in
 * argv[1] and reads it back. Exits 1 when anything failed.
 *   kt246-sdk-caller PORT */
#include <windows.h>

#include <stdio.h>

#include "kt246.h"

/* "version FILE-VERSION PRODUCT-VERSION" from the resource of the loaded DLL. */
static int printVersion(void) {
  char path[MAX_PATH];
  HMODULE dll = GetModuleHandleA("KT246DLL.dll");
  if (dll == NULL || GetModuleFileNameA(dll, path, sizeof path) == 0) return 0;
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  static char info[4096];
  if (size == 0 || size > sizeof info || !GetFileVersionInfoA(path, 0, size, info)) return 0;
  VS_FIXEDFILEINFO *fixed = NULL;
  char *product = NULL;
  UINT length = 0;
  if (!VerQueryValueA(info, "\\", (void **)&fixed, &length) || fixed == NULL) return 0;
  if (!VerQueryValueA(info, "\\StringFileInfo\\040904b0\\ProductVersion", (void **)&product, &length)) return 0;
  printf("version %lu.%lu.%lu.%lu %s\n", (unsigned long)HIWORD(fixed->dwFileVersionMS),
         (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
         (unsigned long)LOWORD(fixed->dwFileVersionLS), product);
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: kt246-sdk-caller PORT\n");
    return 2;
  }
  int good = printVersion();
  if (!good) printf("FAIL no version resource in KT246DLL.dll\n");
  if (!opencom(argv[1])) {
    printf("FAIL opencom(\"%s\")\n", argv[1]);
    return 1;
  }
  int written = setint("1c", 2345); /* FIXED SET TEMP 23.45, read back as "50" */
  int writeEcode = getecode();
  int read = getcomval("50");
  int readEcode = getecode();
  closecom();
  if (written == 2345 && writeEcode == 0 && read == 2345 && readEcode == 0) {
    printf("FIXED SET TEMP %d\n", read);
  } else {
    printf("FAIL setint gave %d (ecode %d), getcomval %d (ecode %d)\n", written, writeEcode, read, readEcode);
    good = 0;
  }
  return good ? 0 : 1;
}
