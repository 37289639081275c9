#include "platform/icon_extract.h"

namespace peekar {

int ExtractIconCount(const std::string&) { return 0; }

}  // namespace peekar
