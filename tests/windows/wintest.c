/* Runs one case against KT246DLL.dll the way a Windows program uses it: the
 * DLL is loaded with LoadLibraryA and every export is looked up by name and
 * by ordinal. Usage: kt246-wintest CASE [PORT]; PORT (COM1 by default) is
 * where tests/windows/run has put the simulated controller for the case.
 * Prints one line per check and exits 1 when any check failed.
 *
 * Not tested here: a port held by another opener. Wine does not enforce a
 * share mode of 0 on serial ports, so that case is covered by the Linux tests. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

typedef int(__cdecl *OpencomFn)(const char *);
typedef int(__cdecl *ClosecomFn)(void);
typedef int(__cdecl *GetcomvalFn)(const char *);
typedef int(__cdecl *SetintFn)(const char *, int);
typedef int(__cdecl *GetecodeFn)(void);

enum Call { END, OPENCOM, CLOSECOM, GETCOMVAL, SETINT, GETECODE };

/* Stands for the case's port in a step's text. */
static const char kThePort[] = "the case's port";
#define ANY (-99999)
#define MAX_STEPS 12

struct Step {
  enum Call call;
  const char *text;   /* port name or command code; NULL passes a null pointer */
  int value;          /* setint's value */
  int result;         /* expected result, or ANY */
  int ecode;          /* expected getecode right after the call, or ANY */
  DWORD minMs, maxMs; /* bounds on the call's duration where a time-out is tested; 0: none */
};

struct Case {
  const char *name;
  struct Step steps[MAX_STEPS];
};

static const struct Case kCases[] = {
    {"exports", {{END}}},
    /* No controller needed: argument checks and a port that the prefix does not map. */
    {"no-port",
     {{GETECODE, NULL, 0, 0, ANY},
      {CLOSECOM, NULL, 0, 0, 0},
      {OPENCOM, NULL, 0, 0, 0},
      {OPENCOM, "", 0, 0, 0},
      {OPENCOM, "COM200", 0, 0, 0},
      {OPENCOM, "COM1xxxxxxxxxxxxxxxxxxxxxx", 0, 0, 0}, /* 26 characters: refused before any open */
      {GETCOMVAL, "50", 0, 0, 3},
      {OPENCOM, "COM200", 0, 0, 3},
      {CLOSECOM, NULL, 0, 0, 3},
      {SETINT, "50", 7, 0, 3}}},
    {"reply",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50", 0, 2500, 0},
      {SETINT, "1c", 1234, 1234, 0}, /* "1c" writes what "50" reads */
      {GETCOMVAL, "50", 0, 1234, 0},
      {SETINT, "1c", -1, -1, 0},
      {CLOSECOM, NULL, 0, 1, 0},
      {CLOSECOM, NULL, 0, 0, 0},
      {GETCOMVAL, "50", 0, 0, 3}}},
    /* 18 and 10 characters make 24-character frames; one more is refused unsent. */
    {"code-lengths",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50000000000000000a", 0, ANY, 0},
      {GETCOMVAL, "50000000000000000ab", 0, 0, 3},
      {SETINT, "50000000ab", 5, ANY, 0},
      {SETINT, "50000000abc", 5, 0, 3},
      {CLOSECOM, NULL, 0, 1, 3}}},
    /* 12 x 100 ms + 3000 ms with nothing received. */
    {"silent",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50", 0, 0, 3, 3800, 9000},
      {CLOSECOM, NULL, 0, 1, 3}}},
    /* The controller holds 1234 in "50" for this case: of "*000004d2" and one
     * more character, "*000004" is left once the last three are dropped. */
    {"short-10",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50", 0, 4, 1, 2700, 9000},
      {CLOSECOM, NULL, 0, 1, 1}}},
    {"short-1",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50", 0, 0, 3, 2700, 9000},
      {CLOSECOM, NULL, 0, 1, 3}}},
    {"x-marker",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50", 0, ANY, 4},
      {CLOSECOM, NULL, 0, 1, 4}}},
    /* Bytes left behind a reply are purged before the next frame goes out. */
    {"stale",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50", 0, 2500, 0},
      {GETCOMVAL, "50", 0, 2500, 0},
      {SETINT, "1c", 77, 77, 0},
      {GETCOMVAL, "50", 0, 77, 0},
      {CLOSECOM, NULL, 0, 1, 0}}},
    /* The controller goes away after one reply: the next read ends by the
     * time-out at the latest, as for a silent board, and the port still closes. */
    {"vanish",
     {{OPENCOM, kThePort, 0, 1, 0},
      {GETCOMVAL, "50", 0, 2500, 0},
      {GETCOMVAL, "50", 0, 0, 3, 0, 9000},
      {CLOSECOM, NULL, 0, 1, 3}}},
};

static const char *const kCallNames[] = {"", "opencom", "closecom", "getcomval", "setint", "getecode"};

static OpencomFn opencom;
static ClosecomFn closecom;
static GetcomvalFn getcomval;
static SetintFn setint;
static GetecodeFn getecode;

static int failures;

static void check(const char *caseName, int good, const char *what) {
  printf("%s %s: %s\n", good ? "ok  " : "FAIL", caseName, what);
  if (!good) ++failures;
}

/* The export checks of every case but "exports" itself speak only when they fail. */
static int quietExports;

static void checkExport(int good, const char *what) {
  if (good && quietExports) return;
  check("exports", good, what);
}

/* The five exports by name and by ordinal (1 to 5, alphabetical): the same
 * addresses; nothing answers at ordinal 6 or under a decorated name. */
static int resolveExports(HMODULE dll) {
  static const char *const kNames[] = {"closecom", "getcomval", "getecode", "opencom", "setint"};
  FARPROC found[5];
  char what[160];
  int good = 1;
  for (int i = 0; i < 5; ++i) {
    FARPROC byName = GetProcAddress(dll, kNames[i]);
    FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(i + 1));
    snprintf(what, sizeof what, "%s by name and as ordinal %d", kNames[i], i + 1);
    checkExport(byName != NULL && byName == byOrdinal, what);
    good = good && byName != NULL && byName == byOrdinal;
    found[i] = byName;
  }
  checkExport(GetProcAddress(dll, MAKEINTRESOURCEA(6)) == NULL, "no ordinal 6");
  checkExport(GetProcAddress(dll, "_opencom") == NULL && GetProcAddress(dll, "opencom@4") == NULL,
              "no decorated names");
  closecom = (ClosecomFn)(void (*)(void))found[0];
  getcomval = (GetcomvalFn)(void (*)(void))found[1];
  getecode = (GetecodeFn)(void (*)(void))found[2];
  opencom = (OpencomFn)(void (*)(void))found[3];
  setint = (SetintFn)(void (*)(void))found[4];
  return good;
}

static int perform(const struct Step *step, const char *port) {
  const char *text = step->text == kThePort ? port : step->text;
  switch (step->call) {
    case OPENCOM: return opencom(text);
    case CLOSECOM: return closecom();
    case GETCOMVAL: return getcomval(text);
    case SETINT: return setint(text, step->value);
    case GETECODE: return getecode();
    case END: break;
  }
  return ANY;
}

static void runCase(const struct Case *c, const char *port) {
  for (int i = 0; i < MAX_STEPS && c->steps[i].call != END; ++i) {
    const struct Step *step = &c->steps[i];
    const ULONGLONG start = GetTickCount64();
    const int result = perform(step, port);
    const DWORD elapsed = (DWORD)(GetTickCount64() - start);
    const int ecode = getecode();

    char what[200];
    const char *shown = step->text == kThePort ? port : step->text;
    char args[80];
    if (shown == NULL)
      snprintf(args, sizeof args, "%s", step->call == OPENCOM || step->call == GETCOMVAL ? "NULL" : "");
    else if (step->call == SETINT)
      snprintf(args, sizeof args, "\"%s\", %d", shown, step->value);
    else
      snprintf(args, sizeof args, "\"%s\"", shown);
    snprintf(what, sizeof what, "step %d %s(%s) = %d, ecode %d, %lu ms", i + 1, kCallNames[step->call], args, result,
             ecode, (unsigned long)elapsed);
    int good = (step->result == ANY || result == step->result) && (step->ecode == ANY || ecode == step->ecode);
    if (step->maxMs != 0) good = good && elapsed >= step->minMs && elapsed <= step->maxMs;
    if (!good) {
      char want[120];
      snprintf(want, sizeof want, " (want %d, ecode %d", step->result, step->ecode);
      strncat(what, want, sizeof what - strlen(what) - 1);
      if (step->maxMs != 0) {
        snprintf(want, sizeof want, ", %lu to %lu ms", (unsigned long)step->minMs, (unsigned long)step->maxMs);
        strncat(what, want, sizeof what - strlen(what) - 1);
      }
      strncat(what, ")", sizeof what - strlen(what) - 1);
    }
    check(c->name, good, what);
  }
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: kt246-wintest CASE [PORT]\n");
    return 2;
  }
  const char *port = argc > 2 ? argv[2] : "COM1";
  const struct Case *chosen = NULL;
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i)
    if (strcmp(kCases[i].name, argv[1]) == 0) chosen = &kCases[i];
  if (chosen == NULL) {
    fprintf(stderr, "kt246-wintest: no case %s\n", argv[1]);
    return 2;
  }

  HMODULE dll = LoadLibraryA("KT246DLL.dll");
  quietExports = strcmp(chosen->name, "exports") != 0;
  checkExport(dll != NULL, "LoadLibraryA(\"KT246DLL.dll\")");
  if (dll == NULL || !resolveExports(dll)) return 1;
  runCase(chosen, port);
  FreeLibrary(dll);
  return failures == 0 ? 0 : 1;
}
