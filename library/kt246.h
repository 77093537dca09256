/* KT246DLL: serial access to the KT246 rev D TEC controller.
 *
 * Call opencom first, then any number of getcomval and setint, each followed
 * by getecode when you need to know whether the value is sound, and closecom
 * last. Calls must not overlap: the library keeps one port per process.
 */
#ifndef KT246_H
#define KT246_H

#if defined(_WIN32)
#define KT246_API
#else
#define KT246_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the port (COM1 ... COM255, at most 25 characters). 1 on success, else 0. */
KT246_API int opencom(const char *name);
/* Closes the port. 1 when an open port was closed, else 0. */
KT246_API int closecom(void);
/* Reads a register by its command code (at most 18 characters). */
KT246_API int getcomval(const char *code);
/* Writes a register by its command code (at most 10 characters); returns the reply's value. */
KT246_API int setint(const char *code, int value);
/* Outcome of the last getcomval or setint: 0 when the value is sound, else
 * the sum of 1 (reply incomplete), 2 (no value: fewer than 3 characters) and
 * 4 (the controller's X marker). */
KT246_API int getecode(void);

#ifdef __cplusplus
}
#endif

#endif /* KT246_H */
