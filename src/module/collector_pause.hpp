#pragma once

#include <Python.h>

namespace tavrin::native::module {

// Pauses the interpreter's cycle collector while a large result of fresh,
// acyclic lists is built: the allocations would otherwise start collections
// that traverse every tracked object and can free none of the new ones (a
// fifth to a third of a long batch's time). The previous state is restored
// on every exit path; the interpreter lock is held throughout.
class CollectorPause {
public:
    CollectorPause() : was_enabled_(PyGC_Disable() != 0) {}
    ~CollectorPause() {
        if (was_enabled_) {
            PyGC_Enable();
        }
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    bool was_enabled_;
};

}  // namespace tavrin::native::module
