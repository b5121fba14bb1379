// The entry point refuses any interpreter other than 3.12 with an ImportError.
// For that message to be reachable, the library must load under the foreign
// interpreter in the first place: every C-API function the module references
// exists in later interpreters too, except this 3.12-only accessor used by the
// binding layer. It is defined here (kept local to the library by the export
// map) and bound on first use to the running interpreter's own function, so the
// dynamic loader never has to resolve it.

#include <dlfcn.h>

#include <Python.h>

extern "C" PyThreadState* _PyThreadState_UncheckedGet(void) {
    using Accessor = PyThreadState* (*)(void);
    static const Accessor interpreter_accessor =
        reinterpret_cast<Accessor>(dlsym(RTLD_DEFAULT, "_PyThreadState_UncheckedGet"));
    return interpreter_accessor();
}
