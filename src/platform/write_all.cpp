/*
 * Loops over write, because one call may take only part of the buffer.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace valomire {

bool writeAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero fails too, since retrying without progress could loop forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace valomire
