// An open file behind a file handle. The descriptor is closed with the last reference.
#pragma once

#include "KernelObject.h"

#include <string>
#include <unistd.h>

namespace korvex::platform {

class FileObject : public KernelObject {
public:
    FileObject(int fd, std::string path, bool attributesOnly, bool canRead, bool canWrite)
        : KernelObject(ObjectKind::File), fd(fd), path(std::move(path)), attributesOnly(attributesOnly),
          canRead(canRead), canWrite(canWrite)
    {
    }
    ~FileObject() override { ::close(fd); }

    const int fd;
    const std::string path;
    const bool attributesOnly;   // opened for its attributes only (O_PATH)
    const bool canRead;
    const bool canWrite;
};

} // namespace korvex::platform
