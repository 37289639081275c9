/*
 * Opens a library and looks up its symbols; a failed open leaves a null handle, which makes each
 * lookup null.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace peekar {

SharedLibrary::SharedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace peekar
