#include "util/shared_library.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* soname) {
  // Every symbol bound now: a library of the wrong version fails here, not mid-feature.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : soname;
  }
}

// Kept loaded to the end: libraries like these start threads and register types that
// must not be unmapped under them.
SharedLibrary::~SharedLibrary() = default;

void* SharedLibrary::lookup(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* p = dlsym(handle_, name);
  if (!p) {
    const char* e = dlerror();
    error_ = e ? e : name;
  }
  return p;
}
