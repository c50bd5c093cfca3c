#pragma once
// Images: a loaded library registers its classes while its static initializers run; once the load
// has finished, `+load` of each class it registered runs, once, in registration order.

#include "runtime/Class.h"

#include <string>
#include <vector>

namespace rt {

// Bracket a library load. Dynamic classes created between the two calls belong to the image.
void beginImage(std::string path);
// Ends the load and sends `+load` to each of the image's classes that defines it itself.
// Returns the classes the image registered.
std::vector<Class*> endImage();

// A minimal autorelease pool: objects handed to `autorelease` are released when the innermost pool
// ends.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
};
// Releases `obj` at the end of the innermost pool (at once when there is none).
Object* autorelease(Object* obj);

}  // namespace rt
