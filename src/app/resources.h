// The files built into the program (res/resources.qrc): the default media
// table and the help page. The library that holds them is static, so they
// are registered by a call before first use.
#pragma once

namespace peekar {

void EnsureResources();

}  // namespace peekar
