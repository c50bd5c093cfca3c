#pragma once
// The file system as the platform sees it: device paths resolved below the device root.

#include "coregraphics/CGGeometry.h"
#include "runtime/Runtime.h"

#include <string_view>

class NSFileManager : public rt::Object {
    RT_OBJECT(NSFileManager, rt::Object)
public:
    // One per simulated process.
    static NSFileManager* defaultManager();

    // Follows symbolic links: a dangling link is "no file".
    BOOL fileExistsAtPath(std::string_view devicePath) const;
    BOOL fileExistsAtPathIsDirectory(std::string_view devicePath, BOOL* isDirectory) const;
    BOOL createDirectoryAtPath(std::string_view devicePath) const;
    BOOL removeItemAtPath(std::string_view devicePath) const;
};
