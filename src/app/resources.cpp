#include "app/resources.h"

#include <QtGlobal>

// Outside any namespace, as the resource initialiser requires.
static void InitPeekarResources() { Q_INIT_RESOURCE(resources); }

namespace peekar {

void EnsureResources() {
    static const bool done = (InitPeekarResources(), true);
    (void)done;
}

}  // namespace peekar
