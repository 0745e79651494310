// Writing bytes whole to a descriptor of the host.
#pragma once
#include <string_view>

namespace valomire {

// Writes all the bytes, going on after a signal; false when the descriptor takes no more.
bool writeAll(int fd, std::string_view bytes);

} // namespace valomire
