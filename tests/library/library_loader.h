// Loads the built libkt246.so the way a caller would, and resolves its five exports.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

// The constructor opens the library and fills the five function pointers, throwing
// std::runtime_error at the first failure, so a finished object has none of them null. The library
// stays loaded when the object goes; a test that wants it unloaded passes handle to dlclose and
// must not use the pointers afterwards.
struct LoadedLibrary {
  using OpenFn = int (*)(const char*);
  using CloseFn = int (*)();
  using GetFn = int (*)(const char*);
  using SetFn = int (*)(const char*, int);
  using EcodeFn = int (*)();

  void* handle = nullptr;
  OpenFn opencom = nullptr;
  CloseFn closecom = nullptr;
  GetFn getcomval = nullptr;
  SetFn setint = nullptr;
  EcodeFn getecode = nullptr;

  LoadedLibrary() {
    // RTLD_NOW binds undefined symbols here, so an unresolved one fails the load and not a later
    // call.
    handle = ::dlopen(KT246_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
    opencom = resolve<OpenFn>("opencom");
    closecom = resolve<CloseFn>("closecom");
    getcomval = resolve<GetFn>("getcomval");
    setint = resolve<SetFn>("setint");
    getecode = resolve<EcodeFn>("getecode");
  }

  template <typename Fn>
  Fn resolve(const char* name) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<Fn>(symbol);
  }
};
